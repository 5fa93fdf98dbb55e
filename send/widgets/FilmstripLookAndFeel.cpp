/*
 * Implements the shared look-and-feel. Each drawing override either hands off to LookAndFeel_V4 or
 * draws the flat or filmstrip version, chosen by the Features fixed at construction and by the
 * virtual choose hooks a subclass overrides. Slider and toggle drawing asks a hook for a frame or
 * image, loads it through the copied resource table, and stretches or centres it; exceptions on
 * those paths are swallowed so painting goes on. Fonts come from one embedded typeface per module,
 * held in a module-wide cache keyed by the resource's data pointer.
 */
#include "send/widgets/FilmstripLookAndFeel.h"

#include <exception>

#include <utility>
#include <vector>

namespace tarnwick
{
namespace
{
// One typeface per embedded font for the life of the module. The framework's text caches
// keep the fonts they have laid out, and with them their typeface: a typeface made anew
// for every editor would stay alive there, editor after editor.
class EmbeddedTypefaces final : private juce::DeletedAtShutdown
{
public:
    // Clearing the stored instance lets a later getInstance create a fresh cache instead of
    // returning this deleted one.
    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    juce::Typeface::Ptr get(const char* data, int size)
    {
        // This is a linear search keyed by the data pointer, not its bytes. The same resource
        // returns the cached typeface, while equal bytes at another address make a second one. The
        // size is not compared.
        for (const auto& [key, typeface] : typefaces)
            if (key == data)
                return typeface;
        // A null result is cached too, and is returned for that pointer from then on.
        auto typeface = juce::Typeface::createSystemTypefaceFor(data, (size_t) size);
        typefaces.emplace_back(data, typeface);
        return typeface;
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL_INLINE(EmbeddedTypefaces)

private:
    std::vector<std::pair<const char*, juce::Typeface::Ptr>> typefaces;
};
} // namespace

FilmstripLookAndFeel::FilmstripLookAndFeel(const ResourceTable& table, Features featuresIn)
    : resources(table), features(featuresIn)
{
    // The framework keeps a typeface made from memory registered only while a handle to it
    // lives, so the handle is kept for as long as this look-and-feel (and the module): fonts
    // that ask for "Montserrat" by name find the embedded face rather than whatever the
    // system offers.
    try
    {
        // With no data, or a size of zero, the handle stays null and fonts fall back to asking for
        // the family by name.
        if (resources.typefaceData != nullptr && resources.typefaceSize > 0)
            if (auto* typefaces = EmbeddedTypefaces::getInstance())
                montserratTypeface = typefaces->get(resources.typefaceData, resources.typefaceSize);
    }
    catch (const std::exception&)
    {
        montserratTypeface = nullptr;
    }
}

FilmstripLookAndFeel::~FilmstripLookAndFeel() = default;

juce::Font FilmstripLookAndFeel::getMontserratFont(float height) const
{
    // Both branches give plain Montserrat. Only fromTypeface with a live handle pins the exact
    // face; otherwise the framework resolves the family name.
    if (features.fonts == Fonts::fromTypeface && montserratTypeface != nullptr)
        return juce::Font(juce::FontOptions(montserratTypeface)).withHeight(height);

    return juce::Font(juce::FontOptions("Montserrat", height, juce::Font::plain));
}

bool FilmstripLookAndFeel::isCompactCombo(const juce::Component& component)
{
    return (bool) component.getProperties().getWithDefault("tkCompactCombo", false);
}

juce::Font FilmstripLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    return getMontserratFont(12.0f);
}

juce::Font FilmstripLookAndFeel::getLabelFont(juce::Label&)
{
    return getMontserratFont(12.0f);
}

//==============================================================================
void FilmstripLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool,
                                            bool)
{
    try
    {
        // The highlight and pressed flags are ignored. A null image, which is what the base hook
        // returns, draws nothing, and a thrown exception is swallowed.
        drawCentred(g, chooseToggleImage(button), button.getLocalBounds());
    }
    catch (const std::exception&)
    {
    }
}

//==============================================================================
void FilmstripLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    if (features.menus == Menus::framework)
        return LookAndFeel_V4::drawPopupMenuBackground(g, width, height);

    g.setColour(juce::Colour(menuBackgroundColour));
    g.fillRect(0, 0, width, height);
}

void FilmstripLookAndFeel::drawPopupMenuItem(
    juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
    const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (features.menus == Menus::framework)
        return LookAndFeel_V4::drawPopupMenuItem(g, area, isSeparator, isActive, isHighlighted,
                                                 isTicked, hasSubMenu, text, shortcutKeyText, icon,
                                                 textColour);

    // Under flatWithoutSeparators, a separator falls through to the item drawing below.
    if (isSeparator && features.menus == Menus::flat)
    {
        g.setColour(juce::Colour(separatorColour));
        // Draws a 1-pixel line inset 6 pixels on each side, just above the middle: a 200×10 area
        // at the origin gives x 6, y 4, width 188. jmax keeps the width at 0 for areas under 12
        // pixels wide.
        g.fillRect(area.getX() + 6, area.getY() + area.getHeight() / 2 - 1,
                   juce::jmax(0, area.getWidth() - 12), 1);
        return;
    }

    // Inactive items are never highlighted. Tick, submenu arrow, shortcut, icon and textColour are
    // not drawn, and all text is white.
    if (isHighlighted && isActive)
    {
        g.setColour(juce::Colour(highlightedItemColour));
        g.fillRect(area);
    }

    g.setColour(juce::Colours::white);
    g.setFont(getMontserratFont(12.0f));
    // The text is inset 4 pixels and ends with an ellipsis when it is too long.
    g.drawText(text, area.reduced(4, 0), juce::Justification::centredLeft, true);
}

juce::Font FilmstripLookAndFeel::getPopupMenuFont()
{
    if (features.menus == Menus::framework)
        return LookAndFeel_V4::getPopupMenuFont();

    return getMontserratFont(12.0f);
}

//==============================================================================
void FilmstripLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown,
                                        int buttonX, int buttonY, int buttonW, int buttonH,
                                        juce::ComboBox& box)
{
    if (features.comboBoxes == ComboBoxes::framework)
        return LookAndFeel_V4::drawComboBox(g, width, height, isButtonDown, buttonX, buttonY,
                                            buttonW, buttonH, box);

    g.setColour(juce::Colour(comboBodyColour));
    g.fillRect(0, 0, width, height);

    // When the feature is on, compact boxes get no arrow zone. This matches positionComboBoxText,
    // which lets their text span the full width.
    if (features.comboBoxes == ComboBoxes::flatWithoutArrow ||
        (features.compactComboBoxes && isCompactCombo(box)))
        return;

    // The arrow zone is a fifth of the width, capped at 28: a width of 100 gives 20, and a width
    // of 200 gives 28.
    const auto zone = juce::jmin(width / 5, 28);
    g.setColour(juce::Colour(comboArrowZoneColour));
    g.fillRect(width - zone, 0, zone, height);

    const auto cx = (float) (width - zone) + (float) zone * 0.5f;
    const auto cy = (float) height * 0.5f;
    juce::Path arrow;
    // A downward triangle, 8 wide and 5 high, centred in the zone.
    arrow.addTriangle(cx - 4.0f, cy - 2.5f, cx + 4.0f, cy - 2.5f, cx, cy + 2.5f);
    g.setColour(juce::Colours::white);
    g.fillPath(arrow);
}

juce::Font FilmstripLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // Non-compact boxes keep LookAndFeel_V4's font rather than Montserrat.
    if (features.compactComboBoxes && isCompactCombo(box))
        return getMontserratFont(12.0f);

    return LookAndFeel_V4::getComboBoxFont(box);
}

void FilmstripLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    if (!(features.compactComboBoxes && isCompactCombo(box)))
        return LookAndFeel_V4::positionComboBoxText(box, label);

    // The label covers the whole box, centred, since a compact box draws no arrow zone that needs
    // room.
    label.setBounds(0, 0, box.getWidth(), box.getHeight());
    label.setFont(getComboBoxFont(box));
    label.setJustificationType(juce::Justification::centred);
}

juce::PopupMenu::Options FilmstripLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box,
                                                                              juce::Label& label)
{
    auto options = LookAndFeel_V4::getOptionsForComboBoxPopupMenu(box, label);

    // Compact boxes open their list upwards. Any other box gets the framework's options unchanged.
    if (features.compactComboBoxes && isCompactCombo(box))
        return options.withPreferredPopupDirection(
            juce::PopupMenu::Options::PopupDirection::upwards);

    return options;
}

void FilmstripLookAndFeel::drawComboBoxTextWhenNothingSelected(juce::Graphics& g,
                                                               juce::ComboBox& box,
                                                               juce::Label& label)
{
    if (features.comboBoxes == ComboBoxes::framework)
        return LookAndFeel_V4::drawComboBoxTextWhenNothingSelected(g, box, label);

    g.setColour(juce::Colours::white);
    g.setFont(getMontserratFont(12.0f));
    // The text is placed by the box's own bounds, inset 4 pixels, not by the label's.
    g.drawText(box.getTextWhenNothingSelected(), box.getLocalBounds().reduced(4, 0),
               juce::Justification::centred, true);
}

//==============================================================================
void FilmstripLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    try
    {
        // A chosen frame is stretched over the slider area. sliderPos is not used, because the
        // hook picks the frame itself; with no choice, LookAndFeel_V4 draws the slider.
        if (const auto choice = chooseLinearFrame(slider))
            drawStretched(g, loadFrame(*choice->strip, choice->frame), {x, y, width, height});
        else
            LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos,
                                             maxSliderPos, style, slider);
    }
    catch (const std::exception&)
    {
    }
}

void FilmstripLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPosProportional, float rotaryStartAngle,
                                            float rotaryEndAngle, juce::Slider& slider)
{
    try
    {
        // Unknown names go through drawUnknownRotarySlider, so a subclass can replace the
        // framework knob without overriding this method.
        if (const auto choice = chooseRotaryFrame(slider, sliderPosProportional))
            drawStretched(g, loadFrame(*choice->strip, choice->frame), {x, y, width, height});
        else
            drawUnknownRotarySlider(g, x, y, width, height, sliderPosProportional, rotaryStartAngle,
                                    rotaryEndAngle, slider);
    }
    catch (const std::exception&)
    {
    }
}

juce::Slider::SliderLayout FilmstripLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    if (const auto track = trackWidthFor(slider))
        return trackLayout(slider, *track);

    return LookAndFeel_V4::getSliderLayout(slider);
}

juce::Slider::SliderLayout FilmstripLookAndFeel::trackLayout(juce::Slider& slider,
                                                             int trackWidth) const
{
    // The value box sits centred under a track of fixed width, whatever position was asked for.
    const auto w = slider.getWidth();
    const auto h = slider.getHeight();
    const auto tw = slider.getTextBoxWidth();
    const auto th = slider.getTextBoxHeight();
    // t is the text height that actually fits, so a slider shorter than its text box leaves the
    // track no height. Example: w 60, h 100, tw 50, th 18 and a track of 36 give slider bounds
    // {12, 0, 36, 82} and text box {5, 82, 50, 18}.
    const auto t = juce::jmin(h, th);

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = {(w - trackWidth) / 2, 0, trackWidth, h - t};
    // When h is below th, (t - th) / 2 is negative, so the text box is centred vertically on the
    // slider and overflows it: h 10 with th 18 gives y -4.
    layout.textBoxBounds = {(w - tw) / 2, h - t + (t - th) / 2, tw, th};
    return layout;
}

//==============================================================================
std::optional<FilmstripLookAndFeel::FrameChoice>
FilmstripLookAndFeel::chooseRotaryFrame(juce::Slider&, float)
{
    // The base hooks choose nothing. A look-and-feel without overrides therefore draws sliders
    // with LookAndFeel_V4 and draws toggles not at all.
    return std::nullopt;
}

std::optional<FilmstripLookAndFeel::FrameChoice>
FilmstripLookAndFeel::chooseLinearFrame(juce::Slider&)
{
    return std::nullopt;
}

const juce::Image* FilmstripLookAndFeel::chooseToggleImage(const juce::ToggleButton&)
{
    return nullptr;
}

std::optional<int> FilmstripLookAndFeel::trackWidthFor(const juce::Slider&) const
{
    return std::nullopt;
}

void FilmstripLookAndFeel::drawUnknownRotarySlider(juce::Graphics& g, int x, int y, int width,
                                                   int height, float sliderPosProportional,
                                                   float rotaryStartAngle, float rotaryEndAngle,
                                                   juce::Slider& slider)
{
    LookAndFeel_V4::drawRotarySlider(g, x, y, width, height, sliderPosProportional,
                                     rotaryStartAngle, rotaryEndAngle, slider);
}

const juce::Image* FilmstripLookAndFeel::loadImage(ImageSlot& slot, const char* resourceName)
{
    // Both loaders draw from the resource table copied at construction.
    return slot.load(resources.getNamedResource, resourceName);
}

const juce::Image* FilmstripLookAndFeel::loadFrame(Filmstrip& strip, int frame)
{
    return strip.load(resources.getNamedResource, frame);
}

void FilmstripLookAndFeel::drawStretched(juce::Graphics& g, const juce::Image* image,
                                         juce::Rectangle<int> area)
{
    // A null image or an empty area draws nothing. Otherwise the whole source image is scaled to
    // the area.
    if (image == nullptr || area.isEmpty())
        return;

    g.drawImage(*image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                image->getWidth(), image->getHeight());
}

void FilmstripLookAndFeel::drawCentred(juce::Graphics& g, const juce::Image* image,
                                       juce::Rectangle<int> area)
{
    if (image == nullptr || area.isEmpty())
        return;

    g.drawImageWithin(*image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                      juce::RectanglePlacement::centred);
}

} // namespace tarnwick
