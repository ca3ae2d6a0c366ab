// A form with speed buttons in their looks and states, for looking at them
// (tools/ui-screenshots): each state, the four glyph places, the drop-down
// arrow beside caption and glyph, the system's arrow glyph, caption
// alignments, a see-through button over a picture and a button that shows
// an action's image. It ends when the form is closed.
#include <windows.h>

#include <memory>
#include <vector>

#include "framework/ui/action.h"
#include "framework/ui/application.h"
#include "framework/ui/form.h"
#include "framework/ui/gdi_object.h"
#include "framework/ui/label.h"
#include "framework/ui/panel.h"
#include "framework/ui/popup_menu.h"
#include "setupkit/sk_speed_button.h"

namespace {

using setupkit::TAlignment;
using setupkit::TButtonLayout;
using setupkit::TSkSpeedButton;

// The kit's folder picture (14 x 12 on magenta).
fw::TBitmapHandle FolderGlyph() {
  return fw::TBitmapHandle(static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), L"FEDITBMP", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

// A 16 x 16 image list holding one green disc on fuchsia.
std::unique_ptr<fw::TImageList> DiscImages() {
  auto list = std::make_unique<fw::TImageList>(16, 16);
  fw::TBitmapHandle picture(CreateCompatibleBitmap(fw::TWindowDC(nullptr).Get(), 16, 16));
  {
    fw::TMemoryDC dc(nullptr);
    fw::TSelectedObject selection(dc.Get(), picture.Get());
    fw::TBrushHandle fuchsia(CreateSolidBrush(RGB(255, 0, 255)));
    RECT all{0, 0, 16, 16};
    FillRect(dc.Get(), &all, fuchsia.Get());
    fw::TBrushHandle green(CreateSolidBrush(RGB(0, 150, 0)));
    fw::TSelectedObject brush(dc.Get(), green.Get());
    Ellipse(dc.Get(), 2, 2, 14, 14);
  }
  list->AddMasked(picture.Get(), RGB(255, 0, 255));
  return list;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  fw::Application().Initialize();
  fw::TFormCreateArgs f;
  f.caption = "Galerie rychlých tlačítek";
  f.clientWidth = 560;
  f.clientHeight = 330;
  f.position = fw::TPosition::poScreenCenter;
  fw::TForm form(f);
  std::vector<std::unique_ptr<fw::TLabel>> labels;
  std::vector<std::unique_ptr<TSkSpeedButton>> buttons;
  auto label = [&](int left, int top, const char* text) {
    labels.push_back(std::make_unique<fw::TLabel>(
        fw::TLabelCreateArgs{&form, left, top, 0, 0, text, false, fw::TAlignment::taLeftJustify, false, true, ""}));
  };
  auto button = [&](int left, int top, int width, int height, const char* caption) -> TSkSpeedButton& {
    buttons.push_back(std::make_unique<TSkSpeedButton>(
        setupkit::TSkSpeedButtonCreateArgs{form.Handle(), left, top, width, height, caption, ""}));
    return *buttons.back();
  };
  fw::TBitmapHandle folder = FolderGlyph();
  fw::TPopupMenu menu;
  menu.AddItem("&První", nullptr);
  menu.AddItem("&Druhá", nullptr);

  // Row 1: the states.
  label(8, 8, "Stavy: nahoře, stisknuté, dole ve skupině, zakázané, ploché (myš jinde), ploché zakázané");
  const char* states[] = {"Nahoře", "Stisknuté", "Dole", "Zakázané", "Ploché", "Ploché"};
  for (int i = 0; i < 6; ++i) {
    TSkSpeedButton& b = button(8 + i * 90, 26, 84, 40, states[i]);
    b.SetGlyph(folder.Get());
    b.SetLayout(TButtonLayout::blGlyphLeft);
    if (i == 2) {
      b.SetGroupIndex(1);
      b.SetDown(true);
    }
    if (i == 3 || i == 5) b.SetEnabled(false);
    if (i >= 4) b.SetFlat(true);
  }
  TSkSpeedButton& held = *buttons[1];

  // Row 2: the glyph's place.
  label(8, 76, "Obrázek vlevo, vpravo, nahoře, dole");
  const TButtonLayout layouts[] = {TButtonLayout::blGlyphLeft, TButtonLayout::blGlyphRight, TButtonLayout::blGlyphTop,
                                   TButtonLayout::blGlyphBottom};
  const char* layoutNames[] = {"Vlevo", "Vpravo", "Nahoře", "Dole"};
  for (int i = 0; i < 4; ++i) {
    TSkSpeedButton& b = button(8 + i * 90, 94, 84, 44, layoutNames[i]);
    b.SetGlyph(folder.Get());
    b.SetLayout(layouts[i]);
  }

  // Row 3: the drop-down arrow.
  label(8, 148, "Rozbalovací nabídka: u popisu, bez popisu, u obrázku, systémová šipka, zakázané");
  {
    TSkSpeedButton& withCaption = button(8, 166, 100, 30, "Nabídka");
    withCaption.SetGlyph(folder.Get());
    withCaption.SetLayout(TButtonLayout::blGlyphLeft);
    withCaption.SetDropDownMenu(&menu);
    button(116, 166, 30, 30, "").SetDropDownMenu(&menu);
    TSkSpeedButton& beside = button(154, 166, 60, 30, "");
    beside.SetGlyph(folder.Get());
    beside.SetDropDownMenu(&menu);
    fw::TBitmapHandle arrow(LoadBitmapW(nullptr, MAKEINTRESOURCEW(32738)));
    TSkSpeedButton& system = button(222, 166, 21, 21, "");
    system.SetGlyph(arrow.Get());
    TSkSpeedButton& disabled = button(252, 166, 100, 30, "Nabídka");
    disabled.SetLayout(TButtonLayout::blGlyphLeft);
    disabled.SetDropDownMenu(&menu);
    disabled.SetEnabled(false);
  }

  // Row 4: caption alignment on two lines, see-through, action.
  label(8, 206, "Zarovnání popisu vlevo, na střed, vpravo; průhledné nad obrázkem; akce s obrázkem");
  const TAlignment alignments[] = {TAlignment::taLeftJustify, TAlignment::taCenter, TAlignment::taRightJustify};
  for (int i = 0; i < 3; ++i) {
    TSkSpeedButton& b = button(8 + i * 90, 224, 84, 44, "Dlouhý řádek\r\nkrátký");
    b.SetAlignment(alignments[i]);
  }
  fw::TPanel backdrop({&form, fw::TAlign::alNone, 280, 224, 120, 44, RGB(255, 255, 255), fw::TBevelCut::bvRaised, ""});
  fw::TLabel behind({&backdrop, 6, 4, 0, 0, "Text pod tlačítkem", false, fw::TAlignment::taLeftJustify, true, true, ""});
  auto seeThrough = std::make_unique<TSkSpeedButton>(
      setupkit::TSkSpeedButtonCreateArgs{backdrop.Handle(), 10, 12, 100, 28, "Průhledné", ""});
  seeThrough->SetTransparent(true);
  seeThrough->SetFlat(true);
  auto images = DiscImages();
  fw::TCustomAction action;
  action.SetCaption("&Akce");
  action.SetHint("Spustí akci");
  action.SetImages(images.get());
  action.SetImageIndex(0);
  TSkSpeedButton& acting = button(410, 224, 84, 44, "");
  acting.SetLayout(TButtonLayout::blGlyphLeft);
  acting.SetAction(&action);

  label(8, 290, "Alt+A klikne na tlačítko akce.");
  form.Show();
  // Held down as while the mouse button is pressed on it (with the pointer
  // there, or its next move would let it up).
  POINT centre{42, 20};
  ClientToScreen(held.Handle(), &centre);
  SetCursorPos(centre.x, centre.y);
  SendMessageW(held.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(42, 20));
  fw::Application().Run(form);
  return 0;
}
