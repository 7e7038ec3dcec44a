#pragma once
#include "Engine/DebugGui/Gui.h"
#include "Engine/DebugGui/Input.h"
#include "tests/support/EngineFixture.h"

namespace t7test {

// A clean engine, no GUI drawers, an idle pointer, a 1280 x 720 screen.
class GuiTest : public EngineTest {
 protected:
  // Press and release on separate frames, as a finger does.
  void Tap(Engine::Vector2 p) {
    Engine::Input::QueueMove(p.x, p.y);
    Engine::Input::QueueButton(0, true);
    Frames(1);
    Engine::Input::QueueButton(0, false);
    Frames(1);
  }
  void Drag(Engine::Vector2 from, Engine::Vector2 to) {
    Engine::Input::QueueMove(from.x, from.y);
    Engine::Input::QueueButton(0, true);
    Frames(1);
    Engine::Input::QueueMove((from.x + to.x) / 2, (from.y + to.y) / 2);
    Frames(1);
    Engine::Input::QueueMove(to.x, to.y);
    Frames(1);
    Engine::Input::QueueButton(0, false);
    Frames(1);
  }
};

}  // namespace t7test
