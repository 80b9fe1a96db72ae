// A raw image showing a renderer texture whose pixels change (a video frame) draws the new
// pixels, through one texture that follows it.

#include <gtest/gtest.h>

#include "engine/TestGame.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"

namespace vx {
namespace {

// The image shows one texture of its own that is refilled when the source's revision changes, so
// the draw list keeps the same texture object across frames.
TEST(RawImageTest, FollowsTheRevisionsOfARendererTexture) {
    test_support::TestGame game;
    auto* ui = game.app().AddModule(std::make_unique<UiModule>());
    game.Start();
    GameObject* canvas = game.world().CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* video = game.world().CreateObject("Video", canvas);
    video->AddComponent<RectTransform>();
    auto* raw = video->AddComponent<RawImage>();
    auto frame = std::make_shared<Texture>(2, 1);
    // Two pixels of four bytes each: opaque red, then opaque green.
    frame->mutablePixels() = {255, 0, 0, 255, 0, 255, 0, 255};
    raw->SetRendererTexture(frame);

    ui->BuildDrawList();
    ASSERT_EQ(ui->drawList().batches().size(), 1u);
    // Held as a copy of the pointer, because the next BuildDrawList call replaces the batches it
    // came from.
    const auto shown = ui->drawList().batches()[0].texture;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixels(), frame->pixels());
    const uint64_t revision = shown->revision();

    frame->mutablePixels()[0] = 7;
    // Writing pixels is followed by Touch, which announces the change to whoever compares
    // revisions.
    frame->Touch();
    ui->BuildDrawList();
    EXPECT_EQ(ui->drawList().batches()[0].texture, shown);
    EXPECT_EQ(shown->pixels()[0], 7);
    EXPECT_GT(shown->revision(), revision);
}

}  // namespace
}  // namespace vx
