/*
 * Implements the UI object kinds whose state must be mirrored somewhere else: in a scene object's
 * lifetime, a child object or a running tween. Titles, icons and progress are stored in the parent
 * and pushed into children found by name, so setters also work while those children are absent.
 * ConstructFromContent then joins the two sides once the children exist. Setters that raise
 * onChanged store the new state first, so a handler reading the widget sees the new value.
 */
#include "Engine/UI/Widgets.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "Engine/UI/Package.h"
#include "Engine/UI/Timers.h"

namespace Engine::UI {

// ---- SceneObjectWrapper ----

IWrapperMaterials* SceneObjectWrapper::materialsManager = nullptr;

void SceneObjectWrapper::SetWrapTarget(GameObject* target) {
  GameObject* old = target_.get();
  // Wrapping the current target again must stop here, or the next line would destroy the object
  // about to be kept.
  if (old == target) return;
  if (old) Scene::Destroy(old);
  target_ = Ref<GameObject>(target);
  renderers_.clear();
  group_ = 0;
  if (!target) return;
  for (auto* r : target->GetComponentsInChildren<Renderer>(true)) renderers_.push_back({r, r->sharedMaterials});
  // Registration happens only at wrapping time, so sfxId must be set before the target; the
  // constructor's initializer does that.
  if (materialsManager && sfxId != 0) materialsManager->addSfx(sfxId, renderers_);
}

void SceneObjectWrapper::OnRender(std::uint32_t group) {
  group_ = group;
  if (group == 0 || !target_.get() || !materialsManager) return;
  materialsManager->getSfxMat(sfxId, group, renderers_);
}

void SceneObjectWrapper::Dispose() { SetWrapTarget(nullptr); }

// ---- Graph ----

void Graph::SetNativeObject(std::shared_ptr<SceneObjectWrapper> wrapper) {
  // Without this check, passing the wrapper already held would dispose its target and then keep
  // showing it.
  if (native_ == wrapper) return;
  if (native_) native_->Dispose();
  native_ = std::move(wrapper);
}

void Graph::Dispose() {
  if (isDisposed()) return;
  // Disposes explicitly because the wrapper is shared: dropping this reference alone would leave
  // the target alive while another holder remains.
  if (native_) native_->Dispose();
  native_.reset();
  UIObject::Dispose();
}

// ---- TextField ----

std::vector<TextRun> TextField::runs() const {
  if (ubbEnabled) return ParseMarkup(text_);
  if (text_.empty()) return {};
  return {TextRun{text_}};
}

std::string TextField::plainText() const { return ubbEnabled ? StripMarkup(text_) : text_; }

// ---- Loader ----

void Loader::SetURL(const std::string& url) {
  if (url == url_ && (component() || url.rfind("ui://", 0) != 0)) return;
  url_ = url;
  RemoveChildren(true);
  if (url.rfind("ui://", 0) != 0) return;
  auto obj = Package::CreateObjectFromURL(url);
  if (!obj) return;
  if (!dynamic_cast<UIComponent*>(obj.get())) {
    obj->Dispose();
    return;
  }
  AddChild(obj);
}

UIComponent* Loader::component() const {
  return numChildren() > 0 ? dynamic_cast<UIComponent*>(GetChildAt(0)) : nullptr;
}

// ---- TitledComponent ----

void TitledComponent::SetTitle(const std::string& title) {
  title_ = title;
  if (auto* tf = GetTextField()) tf->SetText(title);
}

void TitledComponent::SetIcon(const std::string& icon) {
  icon_ = icon;
  if (auto* l = GetChild<Loader>("icon")) l->SetURL(icon);
}

UIObject* TitledComponent::GetTextField() const { return GetChild("title"); }

void TitledComponent::ConstructFromContent() {
  // A title set before construction wins over the child's text; otherwise the child's text is
  // adopted.
  if (title_.empty())
    if (auto* tf = GetTextField()) title_ = tf->text();
  if (!title_.empty()) SetTitle(title_);
  if (icon_.empty())
    if (auto* l = GetChild<Loader>("icon")) icon_ = l->url();
}

// ---- Button ----

void Button::SetSelected(bool on) {
  if (on == selected_) return;
  selected_ = on;
  onChanged.Call();
}

bool Button::FireClick() {
  if (isDisposed()) return false;
  // Holds a reference until return, since a handler may drop the last other one while this method
  // is still running.
  std::shared_ptr<UIObject> keep = weak_from_this().lock();
  if (mode == ButtonMode::Check) SetSelected(!selected_);
  else if (mode == ButtonMode::Radio) SetSelected(true);
  onClick.Call();
  return true;
}

// ---- ComboBox ----

void ComboBox::SetItems(std::vector<std::string> items, std::vector<std::string> values) {
  items_ = std::move(items);
  values_ = std::move(values);
  // With item 3 selected, a new list of two items gives 0 and an empty list gives -1.
  int sel = selected_ >= 0 && selected_ < static_cast<int>(items_.size()) ? selected_ : (items_.empty() ? -1 : 0);
  // -2 matches no valid index, so the call gets past its equality check, and it also suppresses
  // onChanged there.
  selected_ = -2;  // force the title refresh below
  SetSelectedIndex(sel);
}

void ComboBox::SetSelectedIndex(int index) {
  if (index < -1 || index >= static_cast<int>(items_.size()))
    throw std::out_of_range(
        fmt::format("combo box \"{}\": item {} does not exist ({} items)", name, index, items_.size()));
  if (index == selected_) return;
  bool notify = selected_ != -2;
  selected_ = index;
  SetTitle(index >= 0 ? items_[static_cast<std::size_t>(index)] : std::string());
  if (notify) onChanged.Call();
}

std::string ComboBox::value() const {
  if (selected_ < 0) return {};
  auto i = static_cast<std::size_t>(selected_);
  // values_ may be shorter than items_; items beyond its end yield their text.
  if (i < values_.size()) return values_[i];
  return items_[i];
}

// ---- ProgressBar ----

void ProgressBar::SetRange(double min, double max) {
  min_ = min;
  max_ = max;
  // Redraws shown_ rather than value_, so a range change during a tween doesn't jump to the
  // target.
  Show(shown_);
}

void ProgressBar::SetValue(double v) {
  Tween::Kill(this);
  value_ = v;
  Show(v);
}

void ProgressBar::TweenValue(double v, double duration) {
  double from = shown_;
  Tween::Kill(this);
  value_ = v;
  // The callbacks hold a raw this, so they check this weak reference before touching the bar. It
  // is empty unless a shared_ptr owns the bar.
  std::weak_ptr<UIObject> self = weak_from_this();
  Tween::To(static_cast<float>(from), static_cast<float>(v), duration)
      .get()
      ->SetTarget(this)
      .OnUpdate([this, self](float x) {
        if (!self.expired()) Show(x);
      })
      .OnComplete([this, self, v] {
        // The tween runs in float; this last step shows the exact double, such as 16777217, which
        // a float rounds to 16777216.
        if (!self.expired()) Show(v);
      });
}

bool ProgressBar::isTweening() const { return Tween::IsTweening(this); }

float ProgressBar::percent() const {
  // Written as a negation so that NaN bounds, like an empty or reversed range, give 0 instead of
  // reaching the division.
  if (!(max_ > min_)) return 0;
  return static_cast<float>(std::clamp((shown_ - min_) / (max_ - min_), 0.0, 1.0));
}

void ProgressBar::ConstructFromContent() {
  // The width must be read before Show narrows the bar; until then it is -1 and Show leaves the
  // bar's size alone.
  if (auto* bar = GetChild("bar")) barFullWidth_ = bar->width();
  Show(value_);
}

void ProgressBar::Show(double v) {
  shown_ = v;
  // In a range of 0 to 200, a value of 50 makes a bar 80 wide 20 wide.
  if (auto* bar = GetChild("bar"); bar && barFullWidth_ >= 0) bar->SetSize(barFullWidth_ * percent(), bar->height());
  if (auto* title = GetChild("title")) {
    switch (titleType) {
      // Percent is clamped but the other forms are not: 150 of 100 reads "100%" here and "150/100"
      // below.
      case ProgressTitleType::Percent: title->SetText(fmt::format("{}%", std::lround(percent() * 100))); break;
      case ProgressTitleType::ValueAndMax: title->SetText(fmt::format("{}/{}", std::lround(v), std::lround(max_))); break;
      case ProgressTitleType::Value: title->SetText(fmt::format("{}", std::lround(v))); break;
      case ProgressTitleType::Max: title->SetText(fmt::format("{}", std::lround(max_))); break;
    }
  }
}

}  // namespace Engine::UI
