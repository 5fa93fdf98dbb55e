/*
 * Builds the damaged state blobs. tagged wraps any text in the expected header. damagedStates cuts
 * a good state short with prefix or overwrites a 32-bit header word with withWordAt, and adds
 * tagged texts that are not the expected XML plus seeded random bytes.
 */
#include "DamagedStates.h"

namespace tarnwick::test
{
namespace
{
// Takes the block by value so `good` stays whole. The word is stored little-endian on any host, so
// offset 4 replaces the length and offset 0 the magic.
juce::MemoryBlock withWordAt(juce::MemoryBlock bytes, size_t offset, juce::uint32 value)
{
    const auto le = juce::ByteOrder::swapIfBigEndian(value);
    bytes.copyFrom(&le, (int) offset, sizeof(le));
    return bytes;
}

juce::MemoryBlock prefix(const juce::MemoryBlock& bytes, size_t size)
{
    // Clamps to the block's size, so a request for more bytes than it holds returns the whole
    // block.
    return juce::MemoryBlock(bytes.getData(), std::min(size, bytes.getSize()));
}
} // namespace

juce::MemoryBlock tagged(const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write("VC2!", 4);
    // The length counts only the text, not the trailing zero.
    out.writeInt((int) text.size());
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

std::vector<DamagedState> damagedStates(const juce::MemoryBlock& good)
{
    // Settings any of the plug-ins would take, were the text whole and ours.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    const std::string settings = "<PARAM id=\"gate\" value=\"-1\"/><PARAM id=\"attack\" "
                                 "value=\"5\"/><PARAM id=\"amount\" value=\"3\"/>";
    juce::MemoryBlock noise(512);
    // The fixed seed makes the noise identical on every run.
    juce::Random random(7);
    random.fillBitsRandomly(noise.getData(), noise.getSize());

    return {
        {"empty", {}},
        {"magic only", prefix(good, 4)},
        {"header only", prefix(good, 8)},
        {"header with a negative length", prefix(withWordAt(good, 4, 0xffffffffu), 8)},
        {"truncated in the middle", prefix(good, good.getSize() / 2)},
        {"truncated before the closing tag", prefix(good, good.getSize() - 8)},
        {"zero length", withWordAt(good, 4, 0)},
        {"negative length", withWordAt(good, 4, 0xffffffffu)},
        {"wrong magic", withWordAt(good, 0, 0x21324357u)},
        {"another version's magic", withWordAt(good, 0, 0x21334356u)},
        {"unclosed XML", tagged(declaration + "<Parameters lookaheadMs=\"900\">" + settings)},
        {"foreign root",
         tagged(declaration + "<Settings lookaheadMs=\"900\">" + settings + "</Settings>")},
        {"not XML", tagged("lookaheadMs=900 gate=-1 attack=5")},
        {"random bytes", noise},
    };
}

} // namespace tarnwick::test
