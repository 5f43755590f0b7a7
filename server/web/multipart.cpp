/*
 * Turns a form body into parts in one forward pass, without copying the file data. ParseMultipart
 * takes the boundary out of the Content-Type through Parameter, then walks from delimiter to
 * delimiter, reading each part's header lines and taking the bytes up to the next delimiter as its
 * data. The first malformed piece ends the whole parse with nullopt, so a caller never gets half a
 * form. Names, filenames and types are copied, while the data stays a view, so the body has to
 * outlive the parts.
 */
#include "server/web/multipart.h"

#include <cctype>

namespace durak::server {

namespace {

// The casts matter: std::tolower is undefined for a negative char, which a byte above 127 can be.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// The value of `key` among "a=b; key=value; ..." parameters, unquoted; nullopt when absent.
std::optional<std::string> Parameter(std::string_view header, std::string_view key) {
  // `pos` is the index in `header` of the ';' before the next parameter, so the text ahead of the
  // first one, such as "form-data", is skipped.
  std::size_t pos = header.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = header.substr(pos + 1);
    std::size_t end = 0;
    std::string_view item;
    const std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view name = Trim(rest.substr(0, eq));
    rest = rest.substr(eq + 1);
    while (!rest.empty() && rest.front() == ' ')
      rest.remove_prefix(1);
    std::string value;
    if (!rest.empty() && rest.front() == '"') {
      std::size_t i = 1;
      for (; i < rest.size() && rest[i] != '"'; ++i) {
        // A backslash gives the next character literally, so "a\"b" in the header reads as a"b and
        // the inner quote does not end the value.
        if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
        value += rest[i];
      }
      if (i >= rest.size()) return std::nullopt;
      // The search starts at the closing quote, so a ';' inside the quotes does not split the
      // value: in name="a;b"; filename="c" the name is a;b.
      end = rest.find(';', i);
    } else {
      end = rest.find(';');
      item = Trim(rest.substr(0, end));
      value = std::string(item);
    }
    if (EqualsNoCase(name, key)) return value;
    if (end == std::string_view::npos) return std::nullopt;
    // `end` counts from the start of `rest`, which has moved on, so it is turned back into an
    // index of `header`.
    pos = static_cast<std::size_t>(rest.data() + end - header.data());
  }
  return std::nullopt;
}

} // namespace

std::optional<std::vector<FormPart>> ParseMultipart(std::string_view contentType,
                                                    std::string_view body) {
  if (!EqualsNoCase(Trim(contentType.substr(0, contentType.find(';'))), "multipart/form-data")) {
    return std::nullopt;
  }
  auto boundary = Parameter(contentType, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > 70) return std::nullopt;
  const std::string delimiter = "--" + *boundary;
  // The line break before a delimiter belongs to the delimiter, not to the data; an uploaded file
  // thus keeps its exact bytes.
  const std::string separator = "\r\n" + delimiter;

  std::vector<FormPart> parts;
  std::size_t pos = body.find(delimiter);
  if (pos == std::string_view::npos) return std::nullopt;
  pos += delimiter.size();
  while (true) {
    if (body.substr(pos, 2) == "--") return parts; // the closing delimiter
    if (body.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    const std::size_t headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string_view::npos) return std::nullopt;
    const std::size_t dataStart = headersEnd + 4;
    const std::size_t dataEnd = body.find(separator, dataStart);
    if (dataEnd == std::string_view::npos) return std::nullopt;
    // This comes after the test for the closing delimiter, so exactly kMaxParts parts are accepted
    // and the start of one more fails the body.
    if (parts.size() == kMaxParts) return std::nullopt;

    FormPart part;
    bool disposition = false;
    std::string_view headers = body.substr(pos, headersEnd - pos);
    while (!headers.empty()) {
      const std::size_t eol = headers.find("\r\n");
      const std::string_view line = headers.substr(0, eol);
      headers = eol == std::string_view::npos ? std::string_view{} : headers.substr(eol + 2);
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) return std::nullopt;
      const std::string_view name = Trim(line.substr(0, colon));
      const std::string_view value = Trim(line.substr(colon + 1));
      if (EqualsNoCase(name, "Content-Disposition")) {
        if (!EqualsNoCase(Trim(value.substr(0, value.find(';'))), "form-data")) {
          return std::nullopt;
        }
        auto fieldName = Parameter(value, "name");
        if (!fieldName) return std::nullopt;
        part.name = std::move(*fieldName);
        // A missing filename and an empty one both become "", so callers cannot tell them apart
        // here.
        part.filename = Parameter(value, "filename").value_or("");
        disposition = true;
      } else if (EqualsNoCase(name, "Content-Type")) {
        part.contentType = std::string(value);
      }
    }
    if (!disposition) return std::nullopt;
    part.data = body.substr(dataStart, dataEnd - dataStart);
    parts.push_back(std::move(part));
    pos = dataEnd + separator.size();
  }
}

} // namespace durak::server
