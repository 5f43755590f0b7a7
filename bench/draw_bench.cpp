// A frame of the table as the app draws it: 52 cards moving and turning, drawn by the software
// renderer into a 720x1280 surface; and the per-frame tree work without pixels, the world
// transform of each of 500 elements and the four hit tests of a frame's pointer events, which
// must stay under 1 ms; then each half apart: the 500 transforms, and a hundred hit tests.

#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#ifndef DURAK_BENCH_ASSETS
#define DURAK_BENCH_ASSETS "assets"
#endif

namespace durak {
namespace {

constexpr Vec2 kCardSize{110, 154};

// The felt and 52 faces of the English set, scattered over the table.
struct CardTable {
  Loop loop;
  Canvas canvas{loop};
  std::vector<Element*> cards;

  explicit CardTable(int count) {
    Element& felt = canvas.AddChild("felt");
    felt.SetAnchors({0, 0}, {1, 1});
    felt.sizeDelta = {};
    felt.AddComponent<Image>(Picture{}, Color::Rgba8(0x1E, 0x6B, 0x45));
    for (int i = 0; i < count; ++i) {
      Element& card = canvas.AddChild("card" + std::to_string(i));
      card.SetAnchors({0, 0}, {0, 0});
      card.sizeDelta = kCardSize;
      card.localScale = {i < 8 ? 1.3f : 0.5f + 0.01f * static_cast<float>(i), 1};
      card.localScale.y = card.localScale.x;
      card.AddComponent<Image>(Picture{"ImageCards/cardsfullhdeng/" + std::to_string(i)});
      cards.push_back(&card);
    }
  }

  // Every card on its own circle, turning as it goes.
  void Move(int64_t frame) {
    const float t = static_cast<float>(frame) / 60.0f;
    for (size_t i = 0; i < cards.size(); ++i) {
      const float phase = t + static_cast<float>(i) * 0.37f;
      Element& card = *cards[i];
      card.anchoredPosition = {360 + 260 * std::cos(phase) + static_cast<float>(i % 4) * 10,
                               640 + 480 * std::sin(phase * 0.7f)};
      card.localRotationZ = 40 * std::sin(phase * 1.3f);
    }
  }
};

void BM_DrawFrameOf52MovingCards(benchmark::State& state) {
  sdl::PictureStore pictures(DURAK_BENCH_ASSETS);
  if (!pictures.PictureSize({"ImageCards/cardsfullhdeng/0"})) {
    state.SkipWithError("no card pictures; build durak_assets first");
    return;
  }
  sdl::FontSet fonts;
  sdl::SurfacePtr surface(
      SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888));
  sdl::RendererPtr target(SDL_CreateSoftwareRenderer(surface.get()));
  if (!target) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  sdl::Renderer renderer(target.get(), pictures, fonts);
  CardTable table(static_cast<int>(state.range(0)));
  int64_t frame = 0;
  // The textures are made on the first draw; that is not a frame's cost.
  table.Move(frame);
  renderer.Draw(table.canvas);
  for (auto _ : state) {
    table.Move(++frame);
    renderer.Draw(table.canvas);
    SDL_RenderPresent(target.get());
  }
  benchmark::DoNotOptimize(surface->pixels);
  state.SetItemsProcessed(state.iterations());
}
// With no cards: what clearing and the felt alone cost.
BENCHMARK(BM_DrawFrameOf52MovingCards)->Arg(52)->Arg(0)->Unit(benchmark::kMillisecond);

// 500 elements as a screen is built: 20 panels of 24 items, each item's rectangle stretched or
// placed, some turned, every one an Image that takes hits.
struct Tree {
  Loop loop;
  Canvas canvas{loop};
  std::vector<Element*> elements;
  std::vector<Vec2> points;

  Tree() {
    for (int p = 0; p < 20; ++p) {
      Element& panel = canvas.AddChild("panel" + std::to_string(p));
      panel.sizeDelta = {340, 120};
      panel.anchoredPosition = {static_cast<float>((p % 2) * 360 - 180),
                                static_cast<float>((p / 2) * 128 - 576)};
      panel.AddComponent<Image>();
      elements.push_back(&panel);
      for (int i = 0; i < 24; ++i) {
        Element& item = panel.AddChild("item" + std::to_string(i));
        item.SetAnchors({(i % 6) / 6.0f, (i / 6) / 4.0f}, {(i % 6 + 1) / 6.0f, (i / 6 + 1) / 4.0f});
        item.sizeDelta = {-4, -4};
        item.localRotationZ = (i % 5 == 0) ? 10.0f : 0.0f;
        item.AddComponent<Image>();
        elements.push_back(&item);
      }
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, 720);
    std::uniform_real_distribution<float> y(0, 1280);
    for (int i = 0; i < 100; ++i)
      points.push_back({x(random), y(random)});
  }
};

constexpr size_t kPointerEventsPerFrame = 4;

void BM_TreeTransformsAndHitTests(benchmark::State& state) {
  Tree tree;
  InputSystem& input = InputSystem::Of(tree.canvas);
  int64_t frame = 0;
  for (auto _ : state) {
    // Something moves each frame, as on the table.
    tree.elements[static_cast<size_t>(frame % 20) * 25]->anchoredPosition.x +=
        (frame % 2) ? 1.0f : -1.0f;
    ++frame;
    for (const Element* element : tree.elements) {
      Affine2 world = element->WorldTransform();
      benchmark::DoNotOptimize(world);
    }
    // A frame sees a few pointer events at most.
    for (size_t i = 0; i < kPointerEventsPerFrame; ++i) {
      Element* hit = input.HitTest(tree.points[static_cast<size_t>(frame) % tree.points.size()]);
      benchmark::DoNotOptimize(hit);
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["elements"] = static_cast<double>(tree.elements.size());
}
BENCHMARK(BM_TreeTransformsAndHitTests)->Unit(benchmark::kMicrosecond);

// The two halves of that frame apart.
void BM_TreeTransforms(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) {
    for (const Element* element : tree.elements) {
      Affine2 world = element->WorldTransform();
      benchmark::DoNotOptimize(world);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.elements.size()));
}
BENCHMARK(BM_TreeTransforms)->Unit(benchmark::kMicrosecond);

void BM_TreeHitTests(benchmark::State& state) {
  Tree tree;
  InputSystem& input = InputSystem::Of(tree.canvas);
  for (auto _ : state) {
    for (const Vec2 point : tree.points) {
      Element* hit = input.HitTest(point);
      benchmark::DoNotOptimize(hit);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.points.size()));
}
BENCHMARK(BM_TreeHitTests)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace durak
