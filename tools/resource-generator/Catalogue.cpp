/*
 * Builds the resource catalogue: the list of image files to render, each paired with the function
 * that draws it, and for each module the named resources that point at those files. Builder keeps
 * only the first entry for each file name, so a file used by several modules is rendered once.
 * Filmstrips are added frame by frame, and every frame's render function shares one strip object.
 * The module specs are filled in afterwards; addFamily and addSingle only record names and paths
 * and never render, so the files they name are the ones that the image entries added earlier
 * produce.
 */
#include "tools/resource-generator/Catalogue.h"
#include "tools/resource-generator/Backgrounds.h"
#include "tools/resource-generator/Filmstrips.h"
#include "tools/resource-generator/Widgets.h"

#include <map>
#include <memory>

namespace tarnwick::gen
{

namespace
{
juce::String frameName(const juce::String& prefix, int digits, int index)
{
    // The index is padded with zeros to the given width; for example, frameName("vu_", 4, 7) gives
    // "vu_0007". An index with more digits than the width is not cut.
    return prefix + juce::String(index).paddedLeft('0', digits);
}

class Builder
{
public:
    /** Adds the image once; later calls with the same file reuse it. */
    void image(const juce::String& file, std::function<juce::Image()> render,
               bool drawsText = false)
    {
        // emplace fails when the file is already known, so a repeated call keeps the first render
        // function and drawsText flag and drops the later ones.
        if (known.emplace(file, true).second)
            catalogue.images.push_back({file, std::move(render), drawsText});
    }

    /** Adds frames 0..count-1 of a filmstrip; the files are named after the resource prefix. */
    void strip(const juce::String& folder, const juce::String& prefix, int digits, int count,
               std::shared_ptr<Filmstrip> strip)
    {
        // Each render function holds its own copy of the shared pointer and its own index, so the
        // strip lives as long as any of its frames can still be rendered.
        for (int i = 0; i < count; ++i)
            image(folder + "/" + frameName(prefix, digits, i) + ".png",
                  [strip, i] { return strip->frame(i); });
    }

    Catalogue catalogue;

private:
    // Only whether a file name is present matters; the stored value is always true.
    std::map<juce::String, bool> known;
};

struct Family
{
    juce::String prefix;
    int digits;
    int count;
    juce::String folder;     // where the frames' files live
    juce::String filePrefix; // the files' own prefix (a family may reuse another's files)
};

void addFamily(ModuleSpec& module, const Family& family)
{
    // The resource name uses the family's prefix while the file uses filePrefix. For example,
    // release_0003_png points at receiver_base/attack_0003.png.
    for (int i = 0; i < family.count; ++i)
        module.resources.push_back(
            {frameName(family.prefix, family.digits, i) + "_png",
             family.folder + "/" + frameName(family.filePrefix, family.digits, i) + ".png"});
}

void addSingle(ModuleSpec& module, const juce::String& name, const juce::String& file)
{
    module.resources.push_back({name, file});
}

void addTypeface(ModuleSpec& module)
{
    // The typeface resource is recorded with an empty file path; it has no image entry in this
    // catalogue.
    module.resources.push_back({"MontserratRegular_ttf", {}});
}
} // namespace

Catalogue buildCatalogue()
{
    Builder b;

    // Strips are created here, on the main thread, so their static parts (and any text in them)
    // are drawn before the frames are composited in parallel.
    b.strip("shared", "GATE_", 5, 129, std::make_shared<LevelMeterStrip>(72, 400));
    b.strip("vorn", "GATE_knob_", 5, 129, std::make_shared<GateHandleStrip>(72, 400, vornEdition));
    b.strip("vorn", "smallKnob_", 5, 129,
            std::make_shared<KnobStrip>(106, 110, vornEdition, 128, false));
    b.strip("vorn", "mediumKnob_", 5, 129,
            std::make_shared<KnobStrip>(214, 216, vornEdition, 128, false));
    b.strip("vorn", "vu_", 4, 129, std::make_shared<ReductionMeterStrip>(397, 257, vornEdition));
    b.strip("send_base", "GATE_knob_", 5, 129,
            std::make_shared<GateHandleStrip>(80, 448, baseEdition));
    b.strip("receiver_base", "attack_", 4, 129,
            std::make_shared<KnobStrip>(120, 120, baseEdition, 128, true));
    b.strip("receiver_base", "amount_", 4, 257,
            std::make_shared<KnobStrip>(241, 241, baseEdition, 256, true));
    b.strip("receiver_base", "threshold_", 4, 129,
            std::make_shared<FaderStrip>(57, 205, baseEdition));
    b.strip("receiver_base", "vu_", 4, 86,
            std::make_shared<ReductionMeterStrip>(199, 129, baseEdition));

    b.image("vorn/ButtonON.png", [] { return vornButton(true); });
    b.image("vorn/ButtonOFF.png", [] { return vornButton(false); });
    b.image("vorn/SwitchONTWO.png", [] { return vornSwitch(SwitchLook::on); });
    b.image("vorn/SwitchOFF.png", [] { return vornSwitch(SwitchLook::off); });
    b.image("vorn/SwitchON.png", [] { return vornSwitch(SwitchLook::onSolid); });
    b.image("send_vorn/sendbackgroundtwo.png", sendVornBackground, true);
    b.image("receiver_vorn/tarnwickBGv2.png", receiverVornBackground, true);
    b.image("receiver_vorn/SyncButtonON.png", [] { return vornSyncButton(SyncState::joined); });
    b.image("receiver_vorn/SyncButtonACT.png", [] { return vornSyncButton(SyncState::waiting); });
    b.image("receiver_vorn/menuBackground.png", menuBackground);
    b.image("send_base/tarnwickSendBGv2.png", sendBaseBackground, true);
    b.image("send_base/tarnwickSendBG.png", sendBaseLegacyBackground, true);
    b.image("base/sendButtonOnv2.png", [] { return basePad(true); });
    b.image("base/sendButtonOffv2.png", [] { return basePad(false); });
    b.image("receiver_base/tarnwickBGv2.png", receiverBaseBackground, true);
    b.image("receiver_base/threshold_scale.png", thresholdScale);
    b.image("receiver_base/SyncParamsOn.png", [] { return baseSyncPad(SyncState::joined); });
    b.image("receiver_base/SyncButtonACT.png", [] { return baseSyncPad(SyncState::waiting); });
    b.image("receiver_base/switchButtonOn.png", [] { return baseSwitch(true); });
    b.image("receiver_base/switchButtonOff.png", [] { return baseSwitch(false); });

    // The gate meter family is kept in its own variable because the VORN modules and the Send base
    // all use it, so all three point at the same shared files.
    const Family gateMeter{"GATE_", 5, 129, "shared", "GATE_"};
    const Family vornFamilies[] = {gateMeter,
                                   {"GATE_knob_", 5, 129, "vorn", "GATE_knob_"},
                                   {"smallKnob_", 5, 129, "vorn", "smallKnob_"},
                                   {"mediumKnob_", 5, 129, "vorn", "mediumKnob_"},
                                   {"vu_", 4, 129, "vorn", "vu_"}};

    // The last member starts empty and is filled by the addFamily and addSingle calls that follow.
    ModuleSpec sendVorn{"send_vorn",
                        "TarnwickSend-VORN",
                        "resources/SendVornResources.h",
                        "tarnwick::vorn::send",
                        {}};
    for (const auto& family : vornFamilies)
        addFamily(sendVorn, family);
    addSingle(sendVorn, "sendbackgroundtwo_png", "send_vorn/sendbackgroundtwo.png");
    // The VORN button and switch images live in the shared vorn folder, so both VORN modules name
    // the same files.
    addSingle(sendVorn, "ButtonON_png", "vorn/ButtonON.png");
    addSingle(sendVorn, "ButtonOFF_png", "vorn/ButtonOFF.png");
    addSingle(sendVorn, "SwitchONTWO_png", "vorn/SwitchONTWO.png");
    addSingle(sendVorn, "SwitchOFF_png", "vorn/SwitchOFF.png");
    addSingle(sendVorn, "SwitchON_png", "vorn/SwitchON.png");
    addTypeface(sendVorn);

    ModuleSpec receiverVorn{"receiver_vorn",
                            "TarnwickReceiver-VORN",
                            "resources/ReceiverVornResources.h",
                            "tarnwick::vorn::receiver",
                            {}};
    for (const auto& family : vornFamilies)
        addFamily(receiverVorn, family);
    addSingle(receiverVorn, "tarnwickBGv2_png", "receiver_vorn/tarnwickBGv2.png");
    addSingle(receiverVorn, "ButtonON_png", "vorn/ButtonON.png");
    addSingle(receiverVorn, "ButtonOFF_png", "vorn/ButtonOFF.png");
    addSingle(receiverVorn, "SwitchONTWO_png", "vorn/SwitchONTWO.png");
    addSingle(receiverVorn, "SwitchOFF_png", "vorn/SwitchOFF.png");
    addSingle(receiverVorn, "SyncButtonON_png", "receiver_vorn/SyncButtonON.png");
    addSingle(receiverVorn, "SyncButtonACT_png", "receiver_vorn/SyncButtonACT.png");
    addSingle(receiverVorn, "SwitchON_png", "vorn/SwitchON.png");
    addSingle(receiverVorn, "menuBackground_png", "receiver_vorn/menuBackground.png");
    addTypeface(receiverVorn);

    ModuleSpec receiverBase{"receiver_base",
                            "TarnwickReceiver",
                            "resources/ReceiverBaseResources.h",
                            "tarnwick::base::receiver",
                            {}};
    addFamily(receiverBase, {"attack_", 4, 129, "receiver_base", "attack_"});
    // The release knob has no strip of its own; its resources point at the attack knob's frames.
    addFamily(receiverBase, {"release_", 4, 129, "receiver_base", "attack_"});
    addFamily(receiverBase, {"amount_", 4, 257, "receiver_base", "amount_"});
    addFamily(receiverBase, {"threshold_", 4, 129, "receiver_base", "threshold_"});
    addFamily(receiverBase, {"vu_", 4, 86, "receiver_base", "vu_"});
    addSingle(receiverBase, "tarnwickBGv2_png", "receiver_base/tarnwickBGv2.png");
    addSingle(receiverBase, "threshold_scale_png", "receiver_base/threshold_scale.png");
    addSingle(receiverBase, "SyncParamsOn_png", "receiver_base/SyncParamsOn.png");
    // SyncParamsOff uses the base pad's off image, the same file that recButtonOff and the Send
    // base's sendButtonOffv2 point at.
    addSingle(receiverBase, "SyncParamsOff_png", "base/sendButtonOffv2.png");
    addSingle(receiverBase, "SyncButtonACT_png", "receiver_base/SyncButtonACT.png");
    addSingle(receiverBase, "recButtonOn_png", "base/sendButtonOnv2.png");
    addSingle(receiverBase, "recButtonOff_png", "base/sendButtonOffv2.png");
    addSingle(receiverBase, "switchButtonOn_png", "receiver_base/switchButtonOn.png");
    addSingle(receiverBase, "switchButtonOff_png", "receiver_base/switchButtonOff.png");
    addTypeface(receiverBase);

    ModuleSpec sendBase{
        "send_base", "TarnwickSend", "resources/SendBaseResources.h", "tarnwick::base::send", {}};
    addFamily(sendBase, gateMeter);
    addFamily(sendBase, {"GATE_knob_", 5, 129, "send_base", "GATE_knob_"});
    addSingle(sendBase, "tarnwickSendBGv2_png", "send_base/tarnwickSendBGv2.png");
    addSingle(sendBase, "tarnwickSendBG_png", "send_base/tarnwickSendBG.png");
    addSingle(sendBase, "sendButtonOnv2_png", "base/sendButtonOnv2.png");
    addSingle(sendBase, "sendButtonOffv2_png", "base/sendButtonOffv2.png");
    addTypeface(sendBase);

    // The modules are stored in this order, which differs from the order they were built in: the
    // Send base comes before the Receiver base.
    b.catalogue.modules = {std::move(sendVorn), std::move(receiverVorn), std::move(sendBase),
                           std::move(receiverBase)};
    // The catalogue is moved out of the builder, which is discarded when the function returns.
    return std::move(b.catalogue);
}

} // namespace tarnwick::gen
