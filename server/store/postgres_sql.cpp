/*
 * Helpers under the store's SQL: they write values in the text form PostgreSQL parses, run a
 * statement with them, and read the text results back as numbers.
 */
#include "server/store/postgres_sql.h"

#include <cstdio>
#include <cstdlib>

#include "server/log.h"

namespace durak::server::pg {

// Seventeen significant digits bring a double back unchanged: 0.1 is sent as 0.10000000000000001.
Param Real(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return std::string(text);
}

// Every text is quoted, so the word NULL stays apart from a missing element: a"b and none give
// {"a\"b",NULL}.
Param Array(const std::vector<Param>& elements) {
  std::string text = "{";
  for (const Param& element : elements) {
    if (text.size() > 1) text += ',';
    if (!element) {
      text += "NULL";
      continue;
    }
    text += '"';
    for (const char c : *element) {
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    text += '"';
  }
  text += '}';
  return text;
}

int64_t Result::Int(int row, int column) const {
  return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
}

double Result::Real(int row, int column) const {
  return std::strtod(PQgetvalue(result_, row, column), nullptr);
}

int64_t Result::Changed() const {
  return Ok() ? std::strtoll(PQcmdTuples(result_), nullptr, 10) : 0;
}

// The pointers in values borrow from params, which outlives the call.
Result Run(PGconn* db, const char* sql, std::initializer_list<Param> params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const Param& param : params)
    values.push_back(param ? param->c_str() : nullptr);
  Result result(PQexecParams(db, sql, static_cast<int>(values.size()), nullptr, values.data(),
                             nullptr, nullptr, 0));
  if (!result.Ok()) LogEvent("sql_failed", {{"error", PQerrorMessage(db)}});
  return result;
}

} // namespace durak::server::pg
