#pragma once
// The protocol traffic overlay: a bar with the counts of sent and received messages, a
// "Clear" button and a fold button; unfolded, a list of every message recorded since it
// was enabled or cleared, newest first, each opening to its contents. A message's
// contents are formatted only when its entry is first opened, and its table is let go then.
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Scene.h"
#include "Engine/DebugGui/Gui.h"
#include "T7Framework/ForScript/LuaManager.h"

namespace BRXGame {

class DebugProtocolsUI : public Engine::Component {
 public:
  using Info = T7Framework::ForScript::ProtocolViewInfo;
  static constexpr int ROW_HEIGHT = 36;

  std::shared_ptr<const Engine::DebugGui::Skin> debugGUISkin;
  // One record shared by `protocols` and one of the other two.
  std::vector<std::shared_ptr<Info>> protocols;
  std::vector<std::shared_ptr<Info>> sends;
  std::vector<std::shared_ptr<Info>> receives;
  std::string foldStr = "[+]";
  Engine::DebugGui::Rect floatPoSize{0, 0, 544, 64};
  Engine::Vector2 scrollPos{0, 0};

  void OnAddProtocol(const Info& p);
  // "Clear": the three lists and LuaManager's list.
  void Clear();
  // How many times a message's contents were formatted (each entry once at most).
  int translations() const { return translations_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnGUI();
  void DrawList();
  const Engine::DebugGui::Style* Style(const char* name) const;

  int drawer_ = 0;
  int translations_ = 0;
};

}  // namespace BRXGame
