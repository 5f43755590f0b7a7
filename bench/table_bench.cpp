// One layout of the whole table on the app's table screen: a 6-player game on a 36-card deck,
// every card a card object, spread over the deck, the trump, the discard pile, both table lines
// and the six hands; each call sends all 36 to their places.

#include "headless_table_screen.h"
#include "model/enums.h"
#include "table/gui_field.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace durak {
namespace {

// Moves the first `count` cards of `from` to the end of `to`.
void Move(Cards& from, Cards& to, int32_t count) {
  for (int32_t i = 0; i < count && !from.Empty(); ++i) {
    to.cardslist.push_back(from.cardslist.front());
    from.cardslist.erase(from.cardslist.begin());
  }
}

void BM_UpdateFieldSixPlayers(benchmark::State& bench) {
  HeadlessTableScreen screen(1, 6);
  CoreController* core = screen.core.get();
  TableScreen& table = *screen.table;
  Loop& loop = screen.loop;
  screen.Start();
  loop.RunFor(1, 1.0 / 30);

  // Six hands of six: a few cards each back to the deck, onto the lines and into the pile.
  CardsOnField& field = core->gameState.cardsonfield;
  if (field.fieldlist.size() < 2) field.fieldlist.resize(2);
  for (int32_t seat = 1; seat < 6; ++seat) {
    Cards& hand = field.cardshandlist[static_cast<size_t>(seat)];
    Move(hand, field.deck, 1);
    Move(hand, field.beatoff, 1);
  }
  Move(field.cardshandlist[1], field.fieldlist[0], 2);
  Move(field.cardshandlist[2], field.fieldlist[1], 2);
  field.trump = field.deck.cardslist.back();
  table.field->UpdateField();
  loop.RunFor(1, 1.0 / 30);
  if (table.field->guicardslist.size() != 36) {
    bench.SkipWithError("the table does not hold 36 card objects");
    return;
  }

  for (auto _ : bench) {
    table.field->UpdateField();
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * 36);
}
BENCHMARK(BM_UpdateFieldSixPlayers)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace durak
