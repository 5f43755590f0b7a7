/*
 * Handles friend requests, likes, complaints and chat phrases, each written only after the
 * sender's token is proved. The first three share one path: Parties gives either both accounts or
 * a ready refusal, the store records the action, and Done logs it and picks the reply. Chat goes
 * its own way, since its receiver may be the whole table, and ends in the ChatSink passed at
 * registration.
 */
#include "server/api/social_api.h"

#include <optional>
#include <variant>

#include "server/api/text_rules.h"
#include "server/log.h"
#include "text/localization_text.h"

namespace durak::server {

namespace {

// One complaint per pair and day is kept.
constexpr int64_t kComplaintEvery = 24 * 60 * 60;

constexpr const char* kDone = "0";
constexpr const char* kNoGame = "1002";

// The reason goes to the log only; the client gets the same code and status whichever check
// failed.
Reply Refused(const char* action, const char* reason) {
  LogEvent("player_action_refused", {{"action", action}, {"reason", reason}});
  return Reply::Code(codes::kRefused, 403);
}

bool Confirmed(const Account& account) {
  return account.activation == static_cast<int32_t>(Activation::Confirmed);
}

class SocialApi {
public:
  SocialApi(ApiContext& context, ChatSink& chat) : c_(context), chat_(chat) {}

  // Sender and receiver of a friend request, like or complaint, both confirmed and not the same.
  struct Pair {
    Account from;
    Account to;
  };

  // The sender is proved before the receiver is looked up, so a caller without a valid token
  // learns nothing about which accounts exist. On success both accounts are moved into the Pair;
  // otherwise the Reply is ready to return and its refusal is already logged.
  std::variant<Pair, Reply> Parties(const Request& r, const char* action) {
    if (r.form.LastName() != "regtoken") return Refused(action, "token");
    auto from = Authenticate(c_, r.form.Text("netindex"), r.form.Text("regtoken"));
    if (!from) return Refused(action, "token");
    auto toId = ParseId(r.form.Text("tonetindex"));
    // An id that does not parse and an id with no account end in the same "receiver" refusal.
    std::optional<Account> to = toId ? c_.store.AccountById(*toId) : std::nullopt;
    if (!to) return Refused(action, "receiver");
    if (to->id == from->id) return Refused(action, "self");
    if (!Confirmed(*from) || !Confirmed(*to)) return Refused(action, "unconfirmed");
    return Pair{std::move(*from), std::move(*to)};
  }

  Reply AddFriend(const Request& r) {
    auto parties = Parties(r, "friend");
    if (auto* reply = std::get_if<Reply>(&parties)) return std::move(*reply);
    const Pair& p = std::get<Pair>(parties);
    // The receiver goes first here and in AddLike, while AddComplaint takes the sender first;
    // swapping them would record the action backwards.
    return Done("friend", p, c_.store.AddFriend(p.to.id, p.from.id, c_.now()));
  }

  Reply Like(const Request& r) {
    auto parties = Parties(r, "like");
    if (auto* reply = std::get_if<Reply>(&parties)) return std::move(*reply);
    const Pair& p = std::get<Pair>(parties);
    return Done("like", p, c_.store.AddLike(p.to.id, p.from.id, c_.now()));
  }

  Reply Complain(const Request& r) {
    auto parties = Parties(r, "complaint");
    if (auto* reply = std::get_if<Reply>(&parties)) return std::move(*reply);
    const Pair& p = std::get<Pair>(parties);
    // The last argument is the start of the window: at time 200000 it is 113600, 86400 seconds
    // earlier.
    return Done("complaint", p,
                c_.store.AddComplaint(p.from.id, p.to.id, c_.now(), c_.now() - kComplaintEvery));
  }

  Reply Message(const Request& r) {
    if (r.form.LastName() != "regtoken") return Refused("chat", "token");
    auto from = Authenticate(c_, r.form.Text("fromindex"), r.form.Text("regtoken"));
    if (!from) return Refused("chat", "token");
    const std::string text = r.form.Text("message");
    // Checked before the sink is called, so free text reaches neither the chat table nor a game.
    if (!IsChatText(text)) return Refused("chat", "text");
    auto game = ParseId(r.form.Text("game_id"));
    if (!game) return Reply::Code(kNoGame);
    // A missing or unreadable receiver becomes 0, which addresses the whole table.
    const int64_t to = ParseId(r.form.Text("tonetindex")).value_or(0);
    if (!chat_.PostMessage(*game, from->id, to, text)) return Reply::Code(kNoGame);
    return Reply::Code(kDone);
  }

private:
  // A repeat is not an error: it gets the same "0" as a new entry and differs only by "new" in the
  // log.
  Reply Done(const char* action, const Pair& p, Store::Added added) {
    if (added == Store::Added::Failed) return Reply::Code("storage error", 500);
    LogEvent("player_action", {{"action", action},
                               {"from", std::to_string(p.from.id)},
                               {"to", std::to_string(p.to.id)},
                               {"new", added == Store::Added::New ? "1" : "0"}});
    return Reply::Code(kDone);
  }

  ApiContext& c_;
  ChatSink& chat_;
};

} // namespace

bool StoreChatSink::PostMessage(int64_t gameId, int64_t from, int64_t to, std::string_view text) {
  // The store gives a message number on success; only its presence matters here.
  return c_.store.AddChatMessage(gameId, from, to, text, c_.now()).has_value();
}

// The match is exact, byte for byte: a phrase with an added space or another letter case is
// refused.
bool IsChatText(std::string_view text) {
  if (text.empty()) return false;
  for (const TextPair& phrase : LocalizationText::MessageText()) {
    if (text == phrase.ru || text == phrase.en) return true;
  }
  for (const TextPair& notice : {LocalizationText::index58, LocalizationText::index76}) {
    if (text == notice.ru || text == notice.en) return true;
  }
  return false;
}

void AddSocialRoutes(Router& router, ApiContext& context, ChatSink& chat) {
  // The handlers share ownership of this object, which itself holds the context and the sink by
  // reference; both must outlive the router.
  auto api = std::make_shared<SocialApi>(context, chat);
  auto bind = [api](Reply (SocialApi::*method)(const Request&)) {
    return [api, method](const Request& r) { return ((*api).*method)(r); };
  };
  using A = Router::Access;
  router.Add("multiv3/multilogin/accountaddfriend.php", A::Client, bind(&SocialApi::AddFriend));
  router.Add("multiv3/multilogin/accountlike.php", A::Client, bind(&SocialApi::Like));
  router.Add("multiv3/multilogin/accountsendclaim.php", A::Client, bind(&SocialApi::Complain));
  router.Add("multiv3/multigame/gamemessage.php", A::Client, bind(&SocialApi::Message));
}

} // namespace durak::server
