#pragma once
// Structured log lines on stderr: "ts=... event=... key=value ...", one line per event, written
// whole under a lock so threads never interleave. Values with spaces or quotes are quoted.
// Callers pass identifiers and outcomes only: never a password, token or the client secret.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace durak::server {

using LogField = std::pair<std::string_view, std::string>;

void LogEvent(std::string_view event, std::initializer_list<LogField> fields = {});

// The line as LogEvent writes it, without the time stamp (for tests).
std::string FormatLogFields(std::string_view event, std::initializer_list<LogField> fields);

} // namespace durak::server
