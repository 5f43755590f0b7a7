#pragma once
// libpq's calls as the PostgreSQL store uses them: parameterised statements, their results and
// transactions.

#include <libpq-fe.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace durak::server::pg {

// A statement's parameter as libpq sends it: text, or none for SQL NULL.
using Param = std::optional<std::string>;

inline Param P(int64_t value) {
  return std::to_string(value);
}
inline Param P(std::string_view value) {
  return std::string(value);
}
Param Real(double value);
// An array parameter (for unnest): every element text, or none for NULL.
Param Array(const std::vector<Param>& elements);

class Result {
public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result& operator=(Result&&) = delete;

  bool Ok() const {
    const ExecStatusType status = PQresultStatus(result_);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  }
  int Rows() const { return Ok() ? PQntuples(result_) : 0; }
  bool Null(int row, int column) const { return PQgetisnull(result_, row, column) == 1; }
  std::string Text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
  }
  int64_t Int(int row, int column) const;
  double Real(int row, int column) const;
  // The rows an INSERT, UPDATE or DELETE touched.
  int64_t Changed() const;

private:
  PGresult* result_;
};

// Runs one parameterised statement. A failure is logged by its message only: the values may be
// anybody's tokens.
Result Run(PGconn* db, const char* sql, std::initializer_list<Param> params = {});

// A transaction that rolls back unless committed.
class Transaction {
public:
  explicit Transaction(PGconn* db) : db_(db) { open_ = Run(db_, "BEGIN").Ok(); }
  ~Transaction() {
    if (open_) Run(db_, "ROLLBACK");
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  bool Open() const { return open_; }
  bool Commit() {
    if (!open_) return false;
    open_ = false;
    return Run(db_, "COMMIT").Ok();
  }

private:
  PGconn* db_;
  bool open_ = false;
};

} // namespace durak::server::pg
