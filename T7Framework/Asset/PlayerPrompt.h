#pragma once
// How the asset module asks the player something, such as whether to try failed downloads
// again. The module owns the question and what each answer does; whoever presents it (the
// launch, with its confirm dialog; a test or a tool, with an answer of its own) implements
// this port and installs it with AssetHotfixManager::SetPrompt.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace T7Framework::Asset {

struct PromptRequest {
  std::string title;
  std::string content;
  // The dialog's layout pages: size and number of buttons (as the confirm dialog numbers them).
  std::int32_t sizePage = 0;
  std::int32_t buttonPage = 0;
  // What each button does; an empty action only closes.
  std::function<void()> left;
  std::function<void()> right;
  // Empty captions mean the presenter's defaults.
  std::string leftCaption;
  std::string rightCaption;
};

class IPlayerPrompt {
 public:
  virtual ~IPlayerPrompt() = default;
  // Shows the question; the chosen action runs later, on the frame thread.
  virtual void Ask(PromptRequest request) = 0;
};

// A prompt answered by a function, for tools and tests that decide without a dialog.
class FunctionPrompt : public IPlayerPrompt {
 public:
  using Answer = std::function<void(PromptRequest& request)>;
  explicit FunctionPrompt(Answer answer) : answer_(std::move(answer)) {}
  void Ask(PromptRequest request) override { answer_(request); }

 private:
  Answer answer_;
};

}  // namespace T7Framework::Asset
