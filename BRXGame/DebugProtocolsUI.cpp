/*
 * Draws the list of recorded protocol messages as an immediate-mode overlay. LuaManager's hook
 * hands each record to OnAddProtocol, which files it in the full list and in the sent or received
 * one; the drawer registered while the component is enabled then redraws everything from those
 * lists. Opening an entry turns its table into text once, and later frames reuse that text.
 */
#include "BRXGame/DebugProtocolsUI.h"

#include <fmt/format.h>

namespace BRXGame {

using namespace Engine::DebugGui;
using T7Framework::ForScript::LuaManager;

void DebugProtocolsUI::Awake() { debugGUISkin = Resources::LoadSkin("debug_skin"); }

void DebugProtocolsUI::OnEnable() {
  foldStr = "[+]";
  floatPoSize = {0, 0, 544, 64};
  protocols.clear();
  sends.clear();
  receives.clear();
  // Stays installed through OnDisable, so records keep arriving while nothing is drawn, until the
  // next OnEnable empties the lists. The lambda holds a bare `this`, which is why OnDestroy has to
  // take it out.
  LuaManager::onAddProtocol = [this](const Info& p) { OnAddProtocol(p); };
  // 0 means no drawer is registered; the test keeps a second one from being added.
  if (drawer_ == 0) drawer_ = Gui::AddDrawer([this] { OnGUI(); });
}

void DebugProtocolsUI::OnDisable() {
  if (drawer_ != 0) Gui::RemoveDrawer(drawer_);
  drawer_ = 0;
}

void DebugProtocolsUI::OnDestroy() {
  // The drawer goes first, so that OnGUI is not called again once the lists and the skin are gone.
  OnDisable();
  protocols.clear();
  sends.clear();
  receives.clear();
  if (debugGUISkin) Resources::Unload(debugGUISkin);
  debugGUISkin.reset();
  LuaManager::onAddProtocol = nullptr;
}

void DebugProtocolsUI::OnAddProtocol(const Info& p) {
  // The overlay keeps its own copy, because folding and formatting change the record. Both lists
  // point to that one copy.
  auto record = std::make_shared<Info>(p);
  protocols.push_back(record);
  (record->sendOrRecv ? sends : receives).push_back(std::move(record));
}

void DebugProtocolsUI::Clear() {
  protocols.clear();
  sends.clear();
  receives.clear();
  LuaManager::protocolList.clear();
}

const Style* DebugProtocolsUI::Style(const char* name) const {
  return debugGUISkin ? debugGUISkin->FindStyle(name) : nullptr;
}

void DebugProtocolsUI::OnGUI() {
  // Null when no skin is loaded; the controls below then get a null style.
  const Skin* skin = debugGUISkin.get();
  Layout::BeginArea(floatPoSize);
  Layout::BeginHorizontal();
  Layout::Label(fmt::format("SendNum:{}", sends.size()), skin ? &skin->label : nullptr, {Width(200), Height(64)});
  Layout::Label(fmt::format("RecvNum:{}", receives.size()), skin ? &skin->label : nullptr, {Width(200), Height(64)});
  // Clear runs before DrawList in the same pass, so an unfolded list is already empty when it is
  // drawn.
  if (Layout::Button("Clear", skin ? &skin->button : nullptr, {Width(80), Height(64)})) Clear();
  if (Layout::Button(foldStr, skin ? &skin->button : nullptr, {Width(64), Height(64)}))
    foldStr = foldStr == "[+]" ? "[-]" : "[+]";
  Layout::EndHorizontal();
  Layout::EndArea();
  // The button's caption is also the fold state: "[-]" means unfolded.
  if (foldStr == "[-]") DrawList();
}

void DebugProtocolsUI::DrawList() {
  const Skin* skin = debugGUISkin.get();
  float w = static_cast<float>(Gui::screenWidth()), h = static_cast<float>(Gui::screenHeight());
  // Starts below the 64-high bar and takes the rest of the screen: a height of 720 leaves 656.
  Layout::BeginArea({0, 64, w, h - 64}, skin ? &skin->window : nullptr);
  const auto* centre = Style("Label_MiddleCenter");
  Layout::BeginHorizontal(skin ? &skin->box : nullptr, {Height(48)});
  Layout::Label("Time", centre, {Width(300)});
  Layout::Label("SID", centre, {Width(100)});
  Layout::Label("MainID", centre, {Width(100)});
  Layout::Label("SubID", centre, {Width(100)});
  Layout::Label("Name", centre);
  Layout::EndHorizontal();

  const auto* row = Style("Label_Row");
  const auto* sent = Style("Label_Send");
  const auto* received = Style("Label_Recv");
  scrollPos = Layout::BeginScrollView(scrollPos);
  // The list may change under a click ("Clear" is drawn above, but a script could log
  // from a callback): walk a copy of the handles.
  auto shown = protocols;
  // OnAddProtocol appends, so walking backwards puts the newest first.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    Info& p = **it;
    Layout::BeginVertical(p.sendOrRecv ? sent : received);
    Layout::BeginHorizontal(nullptr, {Height(ROW_HEIGHT)});
    Layout::Label(p.time, row, {Width(300), Height(ROW_HEIGHT)});
    Layout::Label(std::to_string(p.sid), row, {Width(100), Height(ROW_HEIGHT)});
    Layout::Label(p.mainId, row, {Width(100), Height(ROW_HEIGHT)});
    Layout::Label(p.subId, row, {Width(100), Height(ROW_HEIGHT)});
    p.foldout = Layout::Toggle(p.foldout, p.protocolName, row, {Height(ROW_HEIGHT)});
    Layout::EndHorizontal();
    if (p.foldout) {
      // An empty `detail` with a valid table marks an entry not yet formatted. The text built here
      // is never empty and the table is reset afterwards, so the next frame skips this block.
      if (p.detail.empty() && p.table.Valid()) {
        std::string text = p.protocolName + " = {\n";
        LuaManager::Translate(p.table, text, 0);
        text += "}";
        p.detail = std::move(text);
        p.table.Reset();
        ++translations_;
      }
      Layout::TextArea(p.detail, skin ? &skin->textArea : nullptr);
    }
    Layout::EndVertical();
  }
  Layout::EndScrollView();
  Layout::EndArea();
}

}  // namespace BRXGame
