/*
 * Answers the public top table from the store's rows and takes score reports from signed-in
 * players. The table is built as ordinary Player records, one per row in the order the store
 * returns them. A report is authenticated, parsed and logged, with no write to the store.
 */
#include "server/api/score_api.h"

#include "base/json.h"
#include "model/player.h"
#include "model/score_controller.h"
#include "server/api/account_record.h"
#include "server/api/text_rules.h"
#include "server/log.h"

namespace durak::server {

namespace {

// An empty name or one over 64 bytes falls back to the configured score name instead of failing
// the request.
std::string ScoreName(const Request& r, const Config& config) {
  std::string scorename = r.form.Text("scorename");
  if (scorename.empty() || scorename.size() > 64) scorename = config.scoreName;
  return scorename;
}

class ScoreApi {
public:
  explicit ScoreApi(ApiContext& context) : c_(context) {}

  // The table is public: the app fetches it without signing in.
  Reply TopScores(const Request& r) {
    // Without a "field" the table is asked for field 0.
    int32_t field = 0;
    if (const std::string text = r.form.Text("field"); !text.empty()) {
      auto parsed = ParseId(text);
      // The upper bound also keeps the id within int32_t for the cast below: "1001" gets a 400.
      if (!parsed || *parsed > 1000) return Reply::Code("bad request", 400);
      field = static_cast<int32_t>(*parsed);
    }
    ScoreController::BestPlayers table;
    table.title = "Top " + std::to_string(kTopScoreRows);
    for (const Store::TopScoreRow& row :
         c_.store.TopScores(ScoreName(r, c_.config), field, kTopScoreRows)) {
      Player& player = table.players.emplace_back();
      // The row is already in the list, so the first gets index 0 and the hundredth 99.
      player.dataplayer.playerindex = static_cast<int32_t>(table.players.size() - 1);
      player.dataplayer.playertype = 2;
      player.dataplayer.playername = ShownName(row.id, row.name);
      json::FromText(row.statistics, player.datatopscore);
      // The id only: a table row never carries anybody's tokens.
      player.netdatalogin.netindex = std::to_string(row.id);
      // Set for every row without reading the account's own activation.
      player.netparameters.activation = static_cast<int32_t>(Activation::Confirmed);
      player.netparameters.likerslistindex = c_.store.Likers(row.id);
    }
    return Reply::Json(json::ToText(table));
  }

  Reply SendScore(const Request& r) {
    // The token must be the form's last field; a form in any other order is refused before the
    // store is asked.
    if (r.form.LastName() != "regtoken") return Reply::Code(codes::kRefused, 403);
    auto account = Authenticate(c_, r.form.Text("netindex"), r.form.Text("regtoken"));
    if (!account || account->activation != static_cast<int32_t>(Activation::Confirmed)) {
      return Reply::Code(codes::kRefused, 403);
    }
    DataTopScore::Data row;
    // Parsed only after the account is proved, so a bad record with a bad token gets 403, not 400.
    if (!json::FromText(r.form.Text("data"), row)) return Reply::Code("bad request", 400);
    LogEvent("score_report", {{"account", std::to_string(account->id)},
                              {"field", std::to_string(row.field)},
                              {"exp", std::to_string(row.exp)}});
    return Reply::Code("0");
  }

private:
  ApiContext& c_;
};

} // namespace

void AddScoreRoutes(Router& router, ApiContext& context) {
  // Both handlers share this object and keep it alive, but it holds the context by reference, so
  // the context must outlive the router.
  auto api = std::make_shared<ScoreApi>(context);
  using A = Router::Access;
  router.Add("multiv3/multilogin/datagettopscores.php", A::Client,
             [api](const Request& r) { return api->TopScores(r); });
  router.Add("multiv3/multilogin/datasendscore.php", A::Client,
             [api](const Request& r) { return api->SendScore(r); });
}

} // namespace durak::server
