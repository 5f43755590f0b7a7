// The PostgreSQL store's games, and what several servers share of them.

#include <libpq-fe.h>

#include <charconv>
#include <cstring>

#include "server/store/postgres_sql.h"
#include "server/store/postgres_store.h"

namespace durak::server {

using namespace pg;

namespace {

// A game's row, seats and new history in one statement, made only while the row is at the
// revision the write was decided at. The writer holds the game's next due work; the other
// servers hear of the write on commit.
constexpr const char* kWriteGame = R"sql(
WITH g AS (
  UPDATE games SET gamename = $2, settings = $3, state = $4, turn = $5, turn_started = $6,
    status = $7, due_at = $9, lease_holder = $16,
    lease_until = $9::DOUBLE PRECISION + $17::DOUBLE PRECISION, revision = revision + 1
  WHERE id = $1 AND revision = $8 RETURNING id),
seats AS (
  INSERT INTO game_seats (game_id, seat, account_id, status, last_seen)
  SELECT g.id, s.seat, s.account_id, s.status, $6 FROM g,
    unnest($10::INTEGER[], $11::BIGINT[], $12::INTEGER[]) AS s(seat, account_id, status)
  ON CONFLICT (game_id, seat) DO UPDATE SET account_id = excluded.account_id,
    status = excluded.status, last_seen = excluded.last_seen),
turns AS (
  INSERT INTO game_history (game_id, turn, state, at)
  SELECT g.id, h.turn, h.state, h.at FROM g,
    unnest($13::INTEGER[], $14::TEXT[], $15::BIGINT[]) AS h(turn, state, at))
SELECT pg_notify('durak_games', $18) FROM g)sql";

// The games' notices (channel durak_games), one text each:
//   <id> <revision> <due_at or -> <lease holder> <lease until>
// and, when what the write changed fits, after it the lines
//   <turn_started> <status>
//   <the state as a change of the one before>
//   <turn> <at> <stored turn>        (one line each)
// JSON texts hold no line break. PostgreSQL takes notices shorter than 8000 bytes.
constexpr std::size_t kNoticeLimit = 7999;

void AppendNumber(std::string& text, auto value) {
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, error == std::errc{} ? end : digits);
}

std::string NoticeHead(int64_t id, int64_t revision, std::optional<double> dueAt,
                       const GameStore::WorkLease& lease) {
  std::string text;
  AppendNumber(text, id);
  text += ' ';
  AppendNumber(text, revision);
  text += ' ';
  if (dueAt) {
    AppendNumber(text, *dueAt);
  } else {
    text += '-';
  }
  text += ' ';
  AppendNumber(text, lease.holder);
  text += ' ';
  AppendNumber(text, lease.until);
  return text;
}

std::string GameNoticeText(const GameStore::GameRecord& game, int64_t revision,
                           const GameStore::WorkLease& lease,
                           const std::vector<GameStore::HistoryRow>& history) {
  std::string text = NoticeHead(game.id, revision, game.dueAt, lease);
  if (game.stateChange.empty()) return text;
  const std::size_t head = text.size();
  text += '\n';
  AppendNumber(text, game.turnStarted);
  text += ' ';
  AppendNumber(text, static_cast<int32_t>(game.status));
  text += '\n';
  text += game.stateChange;
  for (const GameStore::HistoryRow& turn : history) {
    if (text.size() > kNoticeLimit) break;
    text += '\n';
    AppendNumber(text, turn.turn);
    text += ' ';
    AppendNumber(text, turn.at);
    text += ' ';
    text += turn.state;
  }
  // Too long: the other servers read the change instead.
  if (text.size() > kNoticeLimit) text.resize(head);
  return text;
}

// Reads text up to `stop` (or the end) off the front of `text`.
std::string_view Cut(std::string_view& text, char stop) {
  const std::size_t end = std::min(text.find(stop), text.size());
  const std::string_view part = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  return part;
}

template <class Number> bool Read(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

std::optional<SharedGames::GameNotice> ReadGameNotice(std::string_view text) {
  SharedGames::GameNotice notice;
  std::string_view head = Cut(text, '\n');
  const std::string_view id = Cut(head, ' ');
  const std::string_view revision = Cut(head, ' ');
  const std::string_view due = Cut(head, ' ');
  const std::string_view holder = Cut(head, ' ');
  if (!Read(id, notice.game) || !Read(revision, notice.revision) ||
      !Read(holder, notice.lease.holder) || !Read(head, notice.lease.until)) {
    return std::nullopt;
  }
  if (due != "-") {
    double at = 0;
    if (!Read(due, at)) return std::nullopt;
    notice.dueAt = at;
  }
  if (text.empty()) return notice;
  SharedGames::GameNotice::Change change;
  std::string_view row = Cut(text, '\n');
  const std::string_view started = Cut(row, ' ');
  int32_t status = 0;
  if (!Read(started, change.turnStarted) || !Read(row, status)) return std::nullopt;
  change.status = static_cast<GameStore::GameStatus>(status);
  change.state = std::string(Cut(text, '\n'));
  while (!text.empty()) {
    std::string_view line = Cut(text, '\n');
    GameStore::HistoryRow& turn = change.turns.emplace_back();
    if (!Read(Cut(line, ' '), turn.turn) || !Read(Cut(line, ' '), turn.at)) return std::nullopt;
    turn.state = std::string(line);
  }
  notice.change = std::move(change);
  return notice;
}

std::vector<Store::GameRecord> ReadGames(PGconn* db, const Result& rows) {
  std::vector<Store::GameRecord> games;
  for (int i = 0; i < rows.Rows(); ++i) {
    Store::GameRecord& game = games.emplace_back();
    game.id = rows.Int(i, 0);
    game.gamename = rows.Text(i, 1);
    game.settings = rows.Text(i, 2);
    game.state = rows.Text(i, 3);
    game.turn = static_cast<int32_t>(rows.Int(i, 4));
    game.turnStarted = rows.Int(i, 5);
    game.status = static_cast<Store::GameStatus>(rows.Int(i, 6));
    game.created = rows.Int(i, 7);
    game.revision = rows.Int(i, 8);
    if (!rows.Null(i, 9)) game.dueAt = rows.Real(i, 9);
    if (!rows.Null(i, 10)) game.lease = {rows.Int(i, 10), rows.Real(i, 11)};
  }
  for (Store::GameRecord& game : games) {
    Result seats = Run(db,
                       "SELECT seat, account_id, status FROM game_seats WHERE game_id = $1 "
                       "ORDER BY seat",
                       {P(game.id)});
    for (int i = 0; i < seats.Rows(); ++i) {
      Store::GameSeat& seat = game.seats.emplace_back();
      seat.seat = static_cast<int32_t>(seats.Int(i, 0));
      if (!seats.Null(i, 1)) seat.accountId = seats.Int(i, 1);
      seat.atTable = seats.Int(i, 2) == 1;
    }
  }
  return games;
}

constexpr const char* kGameColumns =
    "SELECT id, gamename, settings, state, turn, turn_started, status, created, revision, due_at, "
    "lease_holder, COALESCE(lease_until, 0) FROM games ";

// "<account> <at> <account> <at> ...".
std::vector<std::pair<int64_t, double>> SeenPairs(std::string_view text) {
  std::vector<std::pair<int64_t, double>> seen;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    int64_t account = 0;
    double when = 0;
    auto read = std::from_chars(at, end, account);
    if (read.ec != std::errc{} || read.ptr == end) break;
    auto time = std::from_chars(read.ptr + 1, end, when);
    if (time.ec != std::errc{}) break;
    seen.emplace_back(account, when);
    at = time.ptr + 1;
  }
  return seen;
}

} // namespace

bool PostgresStore::WriteGame(PGconn* db, const GameRecord& game, int64_t storedRevision,
                              const std::vector<HistoryRow>& history,
                              const std::vector<StatisticsChange>& statistics) const {
  std::vector<Param> seats, accounts, statuses, turns, states, times;
  for (const GameSeat& seat : game.seats) {
    seats.push_back(P(int64_t{seat.seat}));
    accounts.push_back(seat.accountId ? P(*seat.accountId) : std::nullopt);
    statuses.push_back(P(int64_t{seat.atTable ? 1 : 0}));
  }
  // A turn number is written once (the history's key); a repeat fails the whole write.
  for (const HistoryRow& turn : history) {
    turns.push_back(P(int64_t{turn.turn}));
    states.push_back(P(turn.state));
    times.push_back(P(turn.at));
  }
  const WorkLease lease{serverId_, game.dueAt ? *game.dueAt + kLeaseSeconds : 0};
  Result written =
      Run(db, kWriteGame,
          {P(game.id), P(game.gamename), P(game.settings), P(game.state), P(int64_t{game.turn}),
           P(game.turnStarted), P(int64_t{static_cast<int32_t>(game.status)}), P(storedRevision),
           game.dueAt ? Real(*game.dueAt) : std::nullopt, Array(seats), Array(accounts),
           Array(statuses), Array(turns), Array(states), Array(times), P(serverId_),
           Real(kLeaseSeconds), P(GameNoticeText(game, storedRevision + 1, lease, history))});
  if (written.Rows() != 1) return false;
  for (const StatisticsChange& s : statistics) {
    // The seat's credit row comes first: a game credits a seat once, whoever writes it.
    Result credit = Run(db,
                        "INSERT INTO score_credits (game_id, seat, account_id) "
                        "VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
                        {P(s.gameId), P(int64_t{s.seat}), P(s.accountId)});
    if (!credit.Ok()) return false;
    if (credit.Changed() != 1) continue;
    Result stored = Run(db,
                        "SELECT data FROM statistics WHERE account_id = $1 AND scorename = $2 "
                        "FOR UPDATE",
                        {P(s.accountId), P(s.scorename)});
    if (!stored.Ok()) return false;
    const std::optional<std::string> text =
        stored.Rows() == 1 ? std::optional<std::string>(stored.Text(0, 0)) : std::nullopt;
    if (!WriteStatistics(db, s.accountId, s.scorename, s.change(text))) return false;
  }
  return true;
}

std::optional<int64_t>
PostgresStore::CreateGame(std::string_view gamename, int64_t now,
                          const std::function<std::optional<GameRecord>(int64_t id)>& make) {
  Lease db = Take();
  Transaction tx(db);
  if (!tx.Open()) return std::nullopt;
  Result row = Run(db,
                   "INSERT INTO games (gamename, settings, state, turn_started, created) "
                   "VALUES ($1, '', '', $2, $2) RETURNING id",
                   {P(gamename), P(now)});
  if (row.Rows() != 1) return std::nullopt;
  const int64_t id = row.Int(0, 0);
  std::optional<GameRecord> game = make(id);
  if (!game) return std::nullopt;
  game->id = id;
  game->created = now;
  // The row was made at revision 0 just now.
  if (!WriteGame(db, *game, 0, {}, {}) || !tx.Commit()) return std::nullopt;
  return id;
}

bool PostgresStore::SaveGame(const GameRecord& game, int64_t storedRevision,
                             const std::vector<HistoryRow>& history,
                             const std::vector<StatisticsChange>& statistics) {
  Lease db = Take();
  // Most writes earn nobody anything: one statement, a transaction of its own.
  if (statistics.empty()) return WriteGame(db, game, storedRevision, history, statistics);
  Transaction tx(db);
  return tx.Open() && WriteGame(db, game, storedRevision, history, statistics) && tx.Commit();
}

std::vector<Store::GameRecord> PostgresStore::OpenGames() {
  Lease db = Take();
  const std::string sql = std::string(kGameColumns) + "WHERE status <> 3 ORDER BY id";
  return ReadGames(db, Run(db, sql.c_str()));
}

std::optional<Store::GameRecord> PostgresStore::GameById(int64_t id) {
  Lease db = Take();
  const std::string sql = std::string(kGameColumns) + "WHERE id = $1";
  std::vector<GameRecord> games = ReadGames(db, Run(db, sql.c_str(), {P(id)}));
  if (games.empty()) return std::nullopt;
  return std::move(games.front());
}

std::vector<Store::HistoryRow> PostgresStore::GameHistory(int64_t id) {
  Lease db = Take();
  Result rows =
      Run(db, "SELECT turn, state, at FROM game_history WHERE game_id = $1 ORDER BY turn", {P(id)});
  std::vector<HistoryRow> history;
  for (int i = 0; i < rows.Rows(); ++i)
    history.push_back({static_cast<int32_t>(rows.Int(i, 0)), rows.Text(i, 1), rows.Int(i, 2)});
  return history;
}

bool PostgresStore::InActiveGame(int64_t id) {
  Lease db = Take();
  // Status 0 waiting, 1 running; a seat status 1 is a player still at the table.
  return Run(db,
             "SELECT 1 FROM game_seats s JOIN games g ON g.id = s.game_id "
             "WHERE s.account_id = $1 AND s.status = 1 AND g.status IN (0, 1) LIMIT 1",
             {P(id)})
             .Rows() == 1;
}

int64_t PostgresStore::PruneHistory(int64_t before) {
  Lease db = Take();
  // Status 2 finished, 3 closed. When its players were seen goes with a closed game.
  Run(db, "DELETE FROM seat_seen WHERE game_id IN (SELECT id FROM games WHERE status = 3)");
  return Run(db,
             "DELETE FROM game_history WHERE game_id IN (SELECT id FROM games "
             "WHERE status IN (2, 3) AND turn_started < $1)",
             {P(before)})
      .Changed();
}

// What several servers share.

namespace {

// The due games whose lease has run out, the longest due first, for this server's lease; with
// when their players were last seen. All of them, or those of a list.
constexpr const char* kClaimAny = R"sql(
UPDATE games SET lease_holder = $1, lease_until = $2 + $3 WHERE id IN (
  SELECT id FROM games WHERE due_at <= $2 AND status <> 3
    AND (lease_until IS NULL OR lease_until < $2)
  ORDER BY due_at LIMIT $4 FOR UPDATE SKIP LOCKED)
RETURNING id, revision, COALESCE((SELECT string_agg(account_id || ' ' || at, ' ')
  FROM seat_seen WHERE game_id = games.id), ''))sql";
constexpr const char* kClaimListed = R"sql(
UPDATE games SET lease_holder = $1, lease_until = $2 + $3 WHERE id IN (
  SELECT id FROM games WHERE id = ANY($5::BIGINT[]) AND due_at <= $2 AND status <> 3
    AND (lease_until IS NULL OR lease_until < $2)
  ORDER BY due_at LIMIT $4 FOR UPDATE SKIP LOCKED)
RETURNING id, revision, COALESCE((SELECT string_agg(account_id || ' ' || at, ' ')
  FROM seat_seen WHERE game_id = games.id), ''))sql";

} // namespace

std::vector<SharedGames::Claimed> PostgresStore::ClaimDue(const std::vector<int64_t>& games,
                                                          double now, int limit) {
  Lease db = Take();
  std::vector<Param> ids;
  for (const int64_t id : games)
    ids.push_back(P(id));
  Result rows =
      games.empty()
          ? Run(db, kClaimAny, {P(serverId_), Real(now), Real(kLeaseSeconds), P(int64_t{limit})})
          : Run(db, kClaimListed,
                {P(serverId_), Real(now), Real(kLeaseSeconds), P(int64_t{limit}), Array(ids)});
  std::vector<Claimed> claimed;
  for (int i = 0; i < rows.Rows(); ++i)
    claimed.push_back({rows.Int(i, 0), rows.Int(i, 1), SeenPairs(rows.Text(i, 2))});
  return claimed;
}

bool PostgresStore::Postpone(int64_t game, int64_t revision, std::optional<double> dueAt) {
  const GameStore::WorkLease lease{serverId_, dueAt ? *dueAt + kLeaseSeconds : 0};
  Lease db = Take();
  return Run(db,
             "UPDATE games SET due_at = $3, lease_holder = $4, "
             "lease_until = $3::DOUBLE PRECISION + $5::DOUBLE PRECISION "
             "WHERE id = $1 AND revision = $2 RETURNING pg_notify('durak_games', $6)",
             {P(game), P(revision), dueAt ? Real(*dueAt) : std::nullopt, P(serverId_),
              Real(kLeaseSeconds), P(NoticeHead(game, revision, dueAt, lease))})
             .Rows() == 1;
}

std::optional<int64_t> PostgresStore::GameRevision(int64_t id) {
  Lease db = Take();
  Result row = Run(db, "SELECT revision FROM games WHERE id = $1", {P(id)});
  if (row.Rows() != 1) return std::nullopt;
  return row.Int(0, 0);
}

std::optional<SharedGames::GameSince> PostgresStore::GameAfter(int64_t id, int32_t turn) {
  Lease db = Take();
  // The row first, then the turns, in one round trip.
  Result rows = Run(db,
                    "SELECT 0 AS part, turn, state, turn_started, status, revision, created, "
                    "due_at, lease_holder, COALESCE(lease_until, 0) FROM games WHERE id = $1 "
                    "UNION ALL SELECT 1, turn, state, at, 0, 0, 0, NULL, NULL, 0 "
                    "FROM game_history WHERE game_id = $1 AND turn > $2 ORDER BY part, turn",
                    {P(id), P(int64_t{turn})});
  if (rows.Rows() < 1 || rows.Int(0, 0) != 0) return std::nullopt;
  GameSince since;
  since.row.id = id;
  since.row.turn = static_cast<int32_t>(rows.Int(0, 1));
  since.row.state = rows.Text(0, 2);
  since.row.turnStarted = rows.Int(0, 3);
  since.row.status = static_cast<GameStatus>(rows.Int(0, 4));
  since.row.revision = rows.Int(0, 5);
  since.row.created = rows.Int(0, 6);
  if (!rows.Null(0, 7)) since.row.dueAt = rows.Real(0, 7);
  if (!rows.Null(0, 8)) since.row.lease = {rows.Int(0, 8), rows.Real(0, 9)};
  for (int i = 1; i < rows.Rows(); ++i)
    since.turns.push_back({static_cast<int32_t>(rows.Int(i, 1)), rows.Text(i, 2), rows.Int(i, 3)});
  return since;
}

bool PostgresStore::RecordSeen(const std::vector<SeenRow>& rows) {
  if (rows.empty()) return true;
  std::vector<Param> games, accounts, times, notices;
  // The notices (channel durak_seen): "<server> <game> <account> <at> <game> <account> <at>...".
  std::string notice;
  const auto send = [&] {
    if (!notice.empty()) notices.push_back(P(notice));
    notice.clear();
  };
  for (const SeenRow& row : rows) {
    games.push_back(P(row.game));
    accounts.push_back(P(row.account));
    times.push_back(Real(row.at));
    if (notice.size() > kNoticeLimit - 64) send();
    if (notice.empty()) AppendNumber(notice, serverId_);
    notice += ' ';
    AppendNumber(notice, row.game);
    notice += ' ';
    AppendNumber(notice, row.account);
    notice += ' ';
    AppendNumber(notice, row.at);
  }
  send();
  Lease db = Take();
  return Run(db,
             "WITH kept AS (INSERT INTO seat_seen (game_id, account_id, at) "
             "SELECT * FROM unnest($1::BIGINT[], $2::BIGINT[], $3::DOUBLE PRECISION[]) "
             "ON CONFLICT (game_id, account_id) DO UPDATE SET at = GREATEST(seat_seen.at, "
             "excluded.at)) "
             "SELECT pg_notify('durak_seen', n) FROM unnest($4::TEXT[]) AS n",
             {Array(games), Array(accounts), Array(times), Array(notices)})
      .Ok();
}

void PostgresStore::GameNoticed(std::string_view payload) {
  const std::optional<GameNotice> notice = ReadGameNotice(payload);
  if (!notice) return;
  std::lock_guard lock(listenerMutex_);
  if (listener_.gameChanged) listener_.gameChanged(*notice);
}

void PostgresStore::SeenNoticed(std::string_view payload) {
  int64_t server = 0;
  if (!Read(Cut(payload, ' '), server) || server == serverId_) return;
  std::vector<SeenRow> rows;
  while (!payload.empty()) {
    SeenRow& row = rows.emplace_back();
    if (!Read(Cut(payload, ' '), row.game) || !Read(Cut(payload, ' '), row.account) ||
        !Read(Cut(payload, ' '), row.at)) {
      return;
    }
  }
  std::lock_guard lock(listenerMutex_);
  if (listener_.seen) listener_.seen(rows);
}

std::optional<SharedGames::ChatMessage> PostgresStore::ChatById(int64_t chat) {
  Lease db = Take();
  Result row =
      Run(db, "SELECT COALESCE(from_id, 0), COALESCE(to_id, 0), text FROM chat WHERE id = $1",
          {P(chat)});
  if (row.Rows() != 1) return std::nullopt;
  return ChatMessage{row.Int(0, 0), row.Int(0, 1), row.Text(0, 2)};
}

bool PostgresStore::FirstDelivery(int64_t chat, int64_t account) {
  Lease db = Take();
  Result added = Run(db,
                     "INSERT INTO chat_deliveries (chat_id, account_id) VALUES ($1, $2) "
                     "ON CONFLICT DO NOTHING",
                     {P(chat), P(account)});
  // Should the database fail, a message shown twice is better than one never shown.
  return !added.Ok() || added.Changed() == 1;
}

} // namespace durak::server
