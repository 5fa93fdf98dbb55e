#pragma once

#include "send/widgets/ImageSlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarnwick
{

/** What the editions' look-and-feels share: the embedded Montserrat typeface, lazily decoded
    image slots, filmstrip knobs and sliders and image toggles chosen by the control's
    component name, and the flat dark combo box and popup menu. An edition states its images,
    its names and which of the shared features it uses; everything it leaves out is drawn by
    LookAndFeel_V4. Message thread only. */
class FilmstripLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ~FilmstripLookAndFeel() override;

    /** Montserrat Regular at the given height (the framework's font height). */
    juce::Font getMontserratFont(float height) const;

    /** True when the component carries the property "tkCompactCombo" set to true. */
    static bool isCompactCombo(const juce::Component& component);

    // Every edition draws its text in Montserrat 12.
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    juce::Font getLabelFont(juce::Label&) override;

    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX,
                      int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected(juce::Graphics&, juce::ComboBox&,
                                             juce::Label&) override;

    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                          juce::Slider&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height,
                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;

    static constexpr juce::uint32 menuBackgroundColour = 0xff1a1a1a;
    static constexpr juce::uint32 comboBodyColour = 0xff1a1a1a;
    static constexpr juce::uint32 comboArrowZoneColour = 0xff242424;
    static constexpr juce::uint32 highlightedItemColour = 0xff2a2a2a;
    static constexpr juce::uint32 separatorColour = 0xff3a3a3a;

protected:
    enum class Fonts
    {
        byName,       // fonts ask for the family "Montserrat"
        fromTypeface, // fonts are made from the typeface created here (by name if that failed)
    };

    enum class Menus
    {
        framework,            // LookAndFeel_V4's popup menu
        flat,                 // dark flat menu with separator lines
        flatWithoutSeparators // separators drawn like empty items
    };

    enum class ComboBoxes
    {
        framework,        // LookAndFeel_V4's combo box
        flatWithArrow,    // dark body with an arrow zone, except compact boxes
        flatWithoutArrow, // dark body only
    };

    struct Features
    {
        Fonts fonts = Fonts::byName;
        Menus menus = Menus::framework;
        ComboBoxes comboBoxes = ComboBoxes::framework;
        bool compactComboBoxes = false; // honour "tkCompactCombo"
    };

    FilmstripLookAndFeel(const ResourceTable& table, Features features);

    /** A filmstrip frame chosen for a control. */
    struct FrameChoice
    {
        Filmstrip* strip;
        int frame;
    };

    /** The frame a rotary slider shows, by its name; nullopt for a name the edition does not
        know, which drawUnknownRotarySlider then draws. */
    virtual std::optional<FrameChoice> chooseRotaryFrame(juce::Slider&, float proportion);

    /** The frame a linear slider shows, by its name; nullopt leaves it to LookAndFeel_V4. */
    virtual std::optional<FrameChoice> chooseLinearFrame(juce::Slider&);

    /** The image a toggle button shows in its state, loading it if needed; null draws nothing. */
    virtual const juce::Image* chooseToggleImage(const juce::ToggleButton&);

    /** Width of the centred track of a slider laid out over its value box, by name; nullopt
        keeps the framework's layout. */
    virtual std::optional<int> trackWidthFor(const juce::Slider&) const;

    /** Rotary sliders with a name the edition does not know. */
    virtual void drawUnknownRotarySlider(juce::Graphics&, int x, int y, int width, int height,
                                         float sliderPosProportional, float rotaryStartAngle,
                                         float rotaryEndAngle, juce::Slider&);

    const juce::Image* loadImage(ImageSlot& slot, const char* resourceName);
    const juce::Image* loadFrame(Filmstrip& strip, int frame);

    /** Whole image stretched over the rectangle, aspect ratio not kept. */
    static void drawStretched(juce::Graphics&, const juce::Image*, juce::Rectangle<int> area);
    /** Whole image fitted inside the rectangle, aspect ratio kept, centred. */
    static void drawCentred(juce::Graphics&, const juce::Image*, juce::Rectangle<int> area);

    static bool nameIs(const juce::Component& c, const char* name) { return c.getName() == name; }
    static bool nameContains(const juce::Component& c, const char* text)
    {
        return c.getName().contains(text);
    }

    const ResourceTable resources;

private:
    juce::Slider::SliderLayout trackLayout(juce::Slider&, int trackWidth) const;

    const Features features;
    juce::Typeface::Ptr montserratTypeface;
};

} // namespace tarnwick
