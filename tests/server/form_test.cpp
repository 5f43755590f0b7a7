/*
 * Checks how a form-encoded body becomes an ordered list of decoded name and value pairs, and how
 * a request target is cut into path and query. A table of bodies runs through one parameterized
 * test comparing the whole list, while separate tests cover lookup by name, a large value and the
 * field limit. The last test feeds a split query back into the form parser.
 */
#include <gtest/gtest.h>

#include "server/http/form.h"

namespace durak::server {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct FormCase {
  const char* name;
  std::string body;
  Pairs expected;
};

class FormParse : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormParse, DecodesPairsInOrder) {
  const auto& c = GetParam();
  auto form = Form::Parse(c.body);
  // Dereferencing an empty optional is undefined, so a refused body has to end the test here.
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(form->Pairs(), c.expected);
}

// Pairs are split before they are decoded, so p%26w%3D1 gives the one value p&w=1. The zero byte's
// expected value passes a length of 3, because building it from the literal alone would stop after
// x.
INSTANTIATE_TEST_SUITE_P(
    Bodies, FormParse,
    ::testing::Values(
        FormCase{"empty", "", {}},
        FormCase{"login",
                 "secret_code=abc&login=a%40b.ru&password=p%26w%3D1",
                 {{"secret_code", "abc"}, {"login", "a@b.ru"}, {"password", "p&w=1"}}},
        FormCase{"plus_is_space", "playername=Ivan+Petrov%2B1", {{"playername", "Ivan Petrov+1"}}},
        FormCase{"lower_case_hex", "a=%d0%96", {{"a", "\xD0\x96"}}},
        FormCase{
            "bad_escape_kept", "a=100%&b=%zz&c=%4", {{"a", "100%"}, {"b", "%zz"}, {"c", "%4"}}},
        FormCase{"escape_at_end", "a=%", {{"a", "%"}}},
        FormCase{"no_equals", "flag&a=1", {{"flag", ""}, {"a", "1"}}},
        FormCase{"empty_pairs_skipped", "&&a=1&&", {{"a", "1"}}},
        FormCase{"second_equals_in_value", "data=a=b=c", {{"data", "a=b=c"}}},
        FormCase{"encoded_name", "se%63ret_code=x", {{"secret_code", "x"}}},
        FormCase{"nul_byte", "a=x%00y", {{"a", std::string("x\0y", 3)}}},
        FormCase{"sql_verbatim",
                 "login=%27%20OR%201%3D1%3B%20DROP%20TABLE%20accounts%3B--",
                 {{"login", "' OR 1=1; DROP TABLE accounts;--"}}},
        FormCase{"json_data", "data=%7B%22a%22%3A%5B1%2C2%5D%7D", {{"data", "{\"a\":[1,2]}"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Form, FirstValueOfADuplicateWins) {
  auto form = Form::Parse("regtoken=first&x=1&regtoken=second");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Get("regtoken"), "first");
  EXPECT_EQ(form->LastName(), "regtoken");
  // The two lookups differ on a missing name: Get gives an empty result, Text an empty string.
  EXPECT_FALSE(form->Get("absent"));
  EXPECT_EQ(form->Text("absent"), "");
}

TEST(Form, HugeFieldIsKeptWhole) {
  const std::string big(200 * 1024, 'x');
  auto form = Form::Parse("a=1&data=" + big + "&z=2");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Text("data").size(), big.size());
  EXPECT_EQ(form->Text("z"), "2");
}

TEST(Form, TooManyFieldsIsRefused) {
  std::string body;
  // Each pass leaves a trailing &, whose empty pair is not counted, so body holds exactly
  // kMaxFields fields and one=more goes one over.
  for (std::size_t i = 0; i < Form::kMaxFields; ++i)
    body += "f" + std::to_string(i) + "=1&";
  EXPECT_TRUE(Form::Parse(body)) << "exactly the limit is fine";
  EXPECT_FALSE(Form::Parse(body + "one=more"));
}

TEST(Target, SplitsAtTheFirstQuestionMark) {
  struct Case {
    std::string_view target, path, query;
  };
  for (const Case& c : {
           Case{"/health", "/health", ""},
           Case{"/multiv3/multilogin/login.php?timestamp=638000000000000000",
                "/multiv3/multilogin/login.php", "timestamp=638000000000000000"},
           Case{"/image/users/av12.png?0.016?timestamp=5", "/image/users/av12.png",
                "0.016?timestamp=5"},
           Case{"/x?", "/x", ""},
       }) {
    const Target t = SplitTarget(c.target);
    EXPECT_EQ(t.path, c.path) << c.target;
    EXPECT_EQ(t.query, c.query) << c.target;
  }
  // The query of an avatar address parses; the frame time is a bare name.
  auto query = Form::Parse(SplitTarget("/image/users/av12.png?0.016?timestamp=5").query);
  ASSERT_TRUE(query);
  // The only equals sign follows the second question mark, so everything before it is the name.
  EXPECT_EQ(query->Pairs(), (Pairs{{"0.016?timestamp", "5"}}));
}

} // namespace
} // namespace durak::server
