#pragma once
// JSON form of plain records.
//
// A record lists its fields once, in declaration order, through a static `Fields(self, visit)`
// template; writing and reading both walk that list, so the field order lives in one place.
// Writing emits every field by name in that order; reading matches fields by name, keeps the
// default of a missing key and ignores keys it does not know. An absent optional is `null`.
// A text that is not JSON of the expected shape reports failure and leaves the target untouched.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace durak::json {

using Json = nlohmann::ordered_json;

template <class T>
concept Record = requires(T& t) {
  T::Fields(t, [](const char*, auto&) {});
};

template <class T> void Write(Json& out, const T& value);
template <class T> void Read(const Json& in, T& value);

namespace detail {
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
// A list type of its own that reads as a vector (Items()) and is assigned from one.
template <class T>
concept VectorLike = requires(const T& t, T& u, std::vector<typename T::value_type> v) {
  { t.Items() } -> std::same_as<const std::vector<typename T::value_type>&>;
  u = std::move(v);
};

// Thrown only inside Parse(); never escapes this header's entry points.
struct ShapeError {};
} // namespace detail

template <class T> void Write(Json& out, const T& value) {
  if constexpr (Record<T>) {
    out = Json::object();
    T::Fields(value, [&out](const char* name, const auto& field) { Write(out[name], field); });
  } else if constexpr (detail::IsOptional<T>::value) {
    if (value) {
      Write(out, *value);
    } else {
      out = nullptr;
    }
  } else if constexpr (detail::IsVector<T>::value || detail::VectorLike<T>) {
    out = Json::array();
    for (const auto& item : value)
      Write(out.emplace_back(), item);
  } else {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int32_t> ||
                      std::is_same_v<T, float> || std::is_same_v<T, std::string>,
                  "unsupported field type");
    out = value;
  }
}

template <class T> void Read(const Json& in, T& value) {
  if constexpr (Record<T>) {
    if (!in.is_object()) throw detail::ShapeError{};
    T::Fields(value, [&in](const char* name, auto& field) {
      auto it = in.find(name);
      if (it != in.end()) Read(*it, field);
    });
  } else if constexpr (detail::IsOptional<T>::value) {
    if (in.is_null()) {
      value.reset();
    } else {
      typename T::value_type inner{};
      Read(in, inner);
      value = std::move(inner);
    }
  } else if constexpr (detail::IsVector<T>::value || detail::VectorLike<T>) {
    if (!in.is_array()) throw detail::ShapeError{};
    std::vector<typename T::value_type> items;
    items.reserve(in.size());
    for (const auto& item : in)
      Read(item, items.emplace_back());
    value = std::move(items);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!in.is_boolean()) throw detail::ShapeError{};
    value = in.get<bool>();
  } else if constexpr (std::is_same_v<T, int32_t>) {
    if (!in.is_number_integer()) throw detail::ShapeError{};
    // Unsigned values above INT64_MAX would wrap in an int64_t, so they are range-checked as such.
    if (in.is_number_unsigned()) {
      if (in.get<uint64_t>() > uint64_t{INT32_MAX}) throw detail::ShapeError{};
      value = static_cast<int32_t>(in.get<uint64_t>());
      return;
    }
    auto wide = in.get<int64_t>();
    if (wide < INT32_MIN || wide > INT32_MAX) throw detail::ShapeError{};
    value = static_cast<int32_t>(wide);
  } else if constexpr (std::is_same_v<T, float>) {
    if (!in.is_number()) throw detail::ShapeError{};
    // Beyond float's range a number would read as infinity, which JSON writes back as null.
    const double wide = in.get<double>();
    if (!(std::fabs(wide) <= std::numeric_limits<float>::max())) throw detail::ShapeError{};
    value = static_cast<float>(wide);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!in.is_string()) throw detail::ShapeError{};
    value = in.get<std::string>();
  } else {
    static_assert(sizeof(T) == 0, "unsupported field type");
  }
}

template <class T> Json ToJson(const T& value) {
  Json out;
  Write(out, value);
  return out;
}

template <class T> std::string ToText(const T& value) {
  return ToJson(value).dump();
}

// Reads a record from a parsed document into a fresh default record, which then replaces `value`;
// keys the document lacks read as the defaults. On failure `value` keeps what it held.
template <class T> bool FromJson(const Json& in, T& value) {
  T fresh{};
  try {
    Read(in, fresh);
  } catch (const detail::ShapeError&) {
    return false;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  value = std::move(fresh);
  return true;
}

// Parses text without throwing; returns nullopt for text that is not JSON.
inline std::optional<Json> Parse(std::string_view text) {
  Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return std::nullopt;
  return doc;
}

// Reads a record from text. On failure (not JSON, or the wrong shape) `value` keeps what it held.
template <class T> bool FromText(std::string_view text, T& value) {
  auto doc = Parse(text);
  return doc && FromJson(*doc, value);
}

} // namespace durak::json
