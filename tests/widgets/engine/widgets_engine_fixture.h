// The widget tests on the real engine share this fixture: the engine started through the
// harness with a sound resource "click", the scene widgets registered, and a test screen whose
// widgets reach that engine.
#pragma once

#include <gtest/gtest.h>

#include "engine/storage/hier_storage.h"
#include "support/engine_harness.h"
#include "widgets/support/scene_sprite.h"
#include "widgets/support/test_screen.h"

namespace glint::test {

class WidgetsOnEngineTest : public EngineTest {
protected:
    void SetUp() override
    {
        StartShown();
        WriteFile("data/click.wav", "wave");
        Ref<IHierStorage> list = ParseStorage(R"(<resources><content>)"
                                              R"(<resource name="click" type="SoundResource" file="data\click.wav" maxplaybacks="4"/>)"
                                              R"(</content></resources>)");
        Engine().LoadResources(list.Get(), "test", false);
        RegisterSceneWidgets();
        screen = Create<TTestScreen>();
        screen->SetEngine(&Engine());
    }
    void TearDown() override { screen->SetRoot(nullptr); }

    Ref<TTestScreen> screen;
};

} // namespace glint::test
