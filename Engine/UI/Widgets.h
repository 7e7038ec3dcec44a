#pragma once
// The UI toolkit's object kinds: shapes, images, text, loaders, buttons, labels, combo
// boxes, progress bars, and the holder of a scene object shown inside the UI.
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Scene.h"
#include "Engine/Render/Material.h"
#include "Engine/UI/Color.h"
#include "Engine/UI/TextMarkup.h"
#include "Engine/UI/UIComponent.h"

namespace Engine {
class RenderTexture;
}

namespace Engine::UI {

// A renderer of a wrapped scene object with the materials it had when it was wrapped.
struct RendererInfo {
  Renderer* renderer = nullptr;
  std::vector<std::shared_ptr<Material>> materials;
};

// Who keeps the material copies that clipping needs (one for the whole process; the shell
// installs it). Effects are told apart by their id; 0 is an effect without copies.
class IWrapperMaterials {
 public:
  virtual ~IWrapperMaterials() = default;
  virtual void addSfx(int sfxId, const std::vector<RendererInfo>& renderers) = 0;
  virtual void getSfxMat(int sfxId, std::uint32_t group, const std::vector<RendererInfo>& renderers) = 0;
  virtual void disposeSfxMat(int sfxId) = 0;
};

// A scene object shown inside a graph holder (effects, models). The wrapper owns its
// target: replacing the target or disposing the wrapper destroys the previous one.
// Inside a clipping component, every drawn frame asks the materials keeper for the copies
// of that clipping group, so that two groups never share the materials they clip.
class SceneObjectWrapper {
 public:
  SceneObjectWrapper() = default;
  explicit SceneObjectWrapper(GameObject* target, int sfxId = 0) : sfxId(sfxId) { SetWrapTarget(target); }
  SceneObjectWrapper(const SceneObjectWrapper&) = delete;
  SceneObjectWrapper& operator=(const SceneObjectWrapper&) = delete;

  // The effect id the material copies are kept under (0: none).
  int sfxId = 0;

  void SetWrapTarget(GameObject* target);
  GameObject* wrapTarget() const { return target_.get(); }
  const std::vector<RendererInfo>& renderers() const { return renderers_; }
  void Dispose();

  // A drawn frame inside clipping group `group` (0: not clipped).
  void OnRender(std::uint32_t group);
  std::uint32_t clippingGroup() const { return group_; }

  static IWrapperMaterials* materialsManager;

 private:
  Ref<GameObject> target_;
  std::vector<RendererInfo> renderers_;
  std::uint32_t group_ = 0;
};

enum class GraphShape { Empty, Rect };

// A plain shape, and the holder of a scene object (SetNativeObject).
class Graph : public UIObject {
 public:
  GraphShape shape = GraphShape::Empty;
  Color color = Color::White();
  Color lineColor = Color::Black();
  float lineSize = 0;

  // Shows a scene object in this holder; a previous one is disposed (destroyed).
  void SetNativeObject(std::shared_ptr<SceneObjectWrapper> wrapper);
  SceneObjectWrapper* nativeObject() const { return native_.get(); }

  void Dispose() override;
  const char* typeName() const override { return "graph"; }

 protected:
  bool HitsOwnBox() const override { return shape != GraphShape::Empty; }

 private:
  std::shared_ptr<SceneObjectWrapper> native_;
};

// A picture from a package; the model keeps its source name and tint.
class Image : public UIObject {
 public:
  std::string src;
  Color color = Color::White();
  const char* typeName() const override { return "image"; }
};

enum class AlignType { Left, Center, Right };
enum class VertAlignType { Top, Middle, Bottom };

// Text with inline markup ("[color=#RRGGBB]...[/color]", "[b]", "[i]", "[size=N]") unless
// ubbEnabled is off.
class TextField : public UIObject {
 public:
  std::string text() const override { return text_; }
  void SetText(const std::string& t) override { text_ = t; }

  Color color = Color::Black();
  int fontSize = 14;
  bool bold = false;
  AlignType align = AlignType::Left;
  VertAlignType verticalAlign = VertAlignType::Top;
  bool ubbEnabled = true;

  // The text split into styled runs (one plain run when markup is off).
  std::vector<TextRun> runs() const;
  // What a reader sees: the text without its tags.
  std::string plainText() const;

  const char* typeName() const override { return "text"; }

 private:
  std::string text_;
};

// A text field that always reads its markup.
class RichTextField : public TextField {
 public:
  RichTextField() { ubbEnabled = true; }
  const char* typeName() const override { return "richtext"; }
};

// Part of a texture, in fractions of its size.
struct UvRect {
  float x = 0, y = 0, width = 1, height = 1;
};

// A texture as the UI shows it: the image and the part of it used. A render texture, when
// set, is shown instead as it is drawn into (a video's frames, a live effect target).
struct UiTexture {
  std::shared_ptr<Texture2D> nativeTexture;
  UvRect uvRect;
  std::shared_ptr<RenderTexture> renderTexture;
};

// Shows a picture by URL, or a component when the URL names one ("ui://Package/Item").
class Loader : public UIComponent {
 public:
  // The picture shown, when one is loaded (none for components and unknown pictures).
  std::shared_ptr<UiTexture> texture;
  const std::string& url() const { return url_; }
  // A component URL whose package is not loaded leaves the loader empty (the URL is kept).
  void SetURL(const std::string& url);
  // The component shown, when the URL names one.
  UIComponent* component() const;
  Color color = Color::White();
  const char* typeName() const override { return "loader"; }

 private:
  std::string url_;
};

// What buttons, labels and combo boxes share: a title shown by their child "title" and an
// icon shown by their child "icon".
class TitledComponent : public UIComponent {
 public:
  std::string title() const { return title_; }
  void SetTitle(const std::string& title);
  std::string text() const override { return title_; }
  void SetText(const std::string& t) override { SetTitle(t); }

  std::string icon() const { return icon_; }
  void SetIcon(const std::string& icon);

  // The object that shows the title: the child "title" (a text field, or a label or
  // button whose own title is set), or none.
  UIObject* GetTextField() const;

  // Sizes and children are in place: pick up what the children show.
  void ConstructFromContent() override;

 private:
  std::string title_, icon_;
};

enum class ButtonMode { Common, Check, Radio };

class Button : public TitledComponent {
 public:
  Button() { opaque = true; }
  ButtonMode mode = ButtonMode::Common;
  bool selected() const { return selected_; }
  // Raises onChanged when the selection changes.
  void SetSelected(bool on);
  EventListener onChanged;

  // A check button flips its selection, a radio button selects itself, then the click
  // handlers run.
  bool FireClick() override;
  const char* typeName() const override { return "button"; }

 private:
  bool selected_ = false;
};

class Label : public TitledComponent {
 public:
  const char* typeName() const override { return "label"; }
};

// A choice among texts; the selected item is the title.
class ComboBox : public TitledComponent {
 public:
  ComboBox() { opaque = true; }
  const std::vector<std::string>& items() const { return items_; }
  const std::vector<std::string>& values() const { return values_; }
  // Keeps the selection when it is still in range, else selects the first item (or none).
  void SetItems(std::vector<std::string> items, std::vector<std::string> values = {});
  int selectedIndex() const { return selected_; }
  // -1 selects nothing; throws std::out_of_range past the items. Raises onChanged on change.
  void SetSelectedIndex(int index);
  // The value of the selected item (its text when there are no values), or the empty text.
  std::string value() const;
  EventListener onChanged;
  const char* typeName() const override { return "comboBox"; }

 private:
  std::vector<std::string> items_, values_;
  int selected_ = -1;
};

enum class ProgressTitleType { Percent, ValueAndMax, Value, Max };

// A bar showing value between min and max: its child "bar" is stretched to the share
// reached, its child "title" shows the number.
class ProgressBar : public UIComponent {
 public:
  double min() const { return min_; }
  double max() const { return max_; }
  void SetRange(double min, double max);
  // The value set last (the target of a running tween).
  double value() const { return value_; }
  // Sets the value at once, ending a running tween.
  void SetValue(double v);
  // Moves the shown value from where it is now to `v` over `duration` seconds of frame time.
  void TweenValue(double v, double duration);
  bool isTweening() const;
  // The value the bar shows right now.
  double displayValue() const { return shown_; }
  // Share of the bar filled, 0..1.
  float percent() const;

  ProgressTitleType titleType = ProgressTitleType::Percent;

  // Remembers the full width of the "bar" child and shows the value.
  void ConstructFromContent() override;
  const char* typeName() const override { return "progressBar"; }

 private:
  void Show(double v);
  double min_ = 0, max_ = 100, value_ = 50, shown_ = 50;
  float barFullWidth_ = -1;
};

}  // namespace Engine::UI
