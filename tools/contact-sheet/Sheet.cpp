/*
 * Lays captioned images out in rows on a fixed-width sheet, then renders them as one image.
 * section and add only move a cursor (x, y) and track the current row's height, and add snapshots
 * each cell into its own image at once. finish paints the title, headings and cells at their
 * recorded positions and sizes the sheet to the last row. Cells land in call order, since each
 * position depends on all earlier calls.
 */
#include "tools/contact-sheet/Sheet.h"

namespace tarnwick::sheet
{

namespace
{
constexpr int margin = 24;
constexpr int gap = 18;
constexpr int captionHeight = 16;
constexpr int headingHeight = 30;
const juce::Colour sheetColour{0xff0c0c0c};
const juce::Colour cellColour{0xff202020};
} // namespace

// y starts 40 below the top margin, leaving room for the 26-pixel title that finish draws at the
// margin.
Sheet::Sheet(int widthIn, const juce::String& titleIn, juce::Font captionFont)
    : width(widthIn), title(titleIn), font(captionFont), x(margin), y(margin + 40)
{
}

void Sheet::section(const juce::String& heading)
{
    // Closes the open row. With no cells yet only rowHeight (zero) is added, so the first heading
    // sits at y 64; otherwise the row's caption strip and gap are skipped too.
    y += rowHeight + (cells.empty() ? 0 : gap + captionHeight);
    x = margin;
    rowHeight = 0;
    headings.emplace_back(heading, y);
    y += headingHeight;
}

void Sheet::add(juce::Component& component, const juce::String& caption)
{
    add(
        component.getWidth(), component.getHeight(),
        [&](juce::Graphics& g) { component.paintEntireComponent(g, true); }, caption);
}

void Sheet::add(int w, int h, const std::function<void(juce::Graphics&)>& draw,
                const juce::String& caption)
{
    // Wraps only when the row already holds a cell, so a cell wider than the sheet still gets a
    // row of its own. Example: width 1100 allows x + w up to 1076.
    if (x > margin && x + w > width - margin)
    {
        x = margin;
        y += rowHeight + gap + captionHeight;
        rowHeight = 0;
    }

    cells.push_back({capture(w, h, draw), {x, y}, caption});
    // Narrow cells still reserve 90 pixels, matching the 90-pixel minimum caption width in finish.
    x += juce::jmax(w, 90) + gap;
    rowHeight = juce::jmax(rowHeight, h);
}

juce::Image Sheet::capture(int w, int h, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    draw(g);
    return image;
}

juce::Image Sheet::finish() const
{
    // Leaves room below the last row for its captions and the bottom margin.
    const auto height = y + rowHeight + captionHeight + margin;
    juce::Image image(juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(sheetColour);

    g.setColour(juce::Colours::white);
    g.setFont(font.withHeight(20.0f));
    g.drawText(title, margin, margin, width - 2 * margin, 26, juce::Justification::centredLeft);

    g.setFont(font.withHeight(13.0f));

    for (const auto& [heading, top] : headings)
    {
        g.setColour(juce::Colour(0xff8c8c8c));
        g.drawText(heading.toUpperCase(), margin, top + 6, width - 2 * margin, 16,
                   juce::Justification::centredLeft);
        g.setColour(juce::Colour(0xff2a2a2a));
        g.fillRect(margin, top + 24, width - 2 * margin, 1);
    }

    g.setFont(font.withHeight(11.0f));

    for (const auto& cell : cells)
    {
        const auto area = juce::Rectangle<int>(cell.position.x, cell.position.y,
                                               cell.image.getWidth(), cell.image.getHeight());
        g.setColour(cellColour);
        g.fillRect(area.expanded(4));
        g.drawImageAt(cell.image, area.getX(), area.getY());
        g.setColour(juce::Colour(0xffa0a0a0));
        g.drawText(cell.caption, area.getX() - 4, area.getBottom() + 5,
                   juce::jmax(area.getWidth() + 8, 90), captionHeight - 4,
                   juce::Justification::centredLeft, true);
    }

    return image;
}

} // namespace tarnwick::sheet
