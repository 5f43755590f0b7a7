#pragma once
// Avatars: the default one for a person without a picture and the bot's face in its blink frames.

#include "tools/asset_gen/canvas.h"

namespace durak::assets {

inline constexpr int kAvatarSize = 192;

// Eyes open, half closed, closed: played in that order and back, the bot blinks.
inline constexpr int kBotFrames = 3;

void DrawEmptyUser(const Canvas& canvas);
void DrawBot(const Canvas& canvas, int frame);

} // namespace durak::assets
