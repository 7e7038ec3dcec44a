#pragma once
// The desktop window (`--window`): an SDL2 window in which Dear ImGui draws, every frame,
// the UI root (boxes, texts, progress bars, buttons that take clicks) and then the debug
// GUI's pass on top.
//
// Hooked into the frame loop while open: system events are read at the start of the frame
// (pointer input for the debug GUI, taps for the UI root, the close button as an
// application quit), and the picture is drawn after the debug GUI's pass at the end of
// the frame. Nothing of this runs, and no display is needed, unless Open is called.
#include <string>

namespace Engine {

struct WindowOptions {
  std::string title = "t7";
  int width = 1280;
  int height = 720;
  bool hidden = false;
  // A TrueType font for the texts; empty picks a system sans font when there is one,
  // else ImGui's built-in font.
  std::string fontPath;
};

class GameWindow {
 public:
  // Throws std::runtime_error with the system's reason when no window can be made (for
  // example without a display). Opening an open window does nothing.
  static void Open(const WindowOptions& options = {});
  static bool IsOpen();
  static void Close();

  // Writes the next drawn frame to a PNG file (Close or a failure to write is logged).
  static void RequestScreenshot(const std::string& path);
  static bool screenshotPending();

  // Drawable size in pixels (0 when closed).
  static int width();
  static int height();
};

}  // namespace Engine
