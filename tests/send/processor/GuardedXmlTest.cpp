// The guarded XML reader every state and preset goes through, and a state
// restore on a thread with a small stack, as hosts may run one.
#include "send/common/GuardedXml.h"
#include "HostileStates.h"
#include "send/processor/TarnwickSendAudioProcessor.h"

#include <gtest/gtest.h>
#include <pthread.h>

using namespace tarnwick;
namespace hostile = tarnwick::test::hostile;

namespace
{
bool accepted(const std::string& text)
{
    return parseGuardedXml(text.data(), text.size()) != nullptr;
}

std::string nested(int levels, const std::string& open, const std::string& close)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

// Runs fn on a thread whose whole stack is `bytes`.
void runWithStack(size_t bytes, void (*fn)(void*), void* argument)
{
    struct Call
    {
        void (*fn)(void*);
        void* argument;
    } call{fn, argument};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* c) -> void*
                  {
                      auto* callee = static_cast<Call*>(c);
                      callee->fn(callee->argument);
                      return nullptr;
                  },
                  &call),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}
} // namespace

TEST(GuardedXml, RefusesDeepNestingAndLengthBeyondTheLimitsBeforeParsing)
{
    constexpr int depth = GuardedXmlLimits::maxDepth;
    EXPECT_TRUE(accepted(nested(depth, "<a>", "</a>")));
    EXPECT_FALSE(accepted(nested(depth + 1, "<a>", "</a>")));
    EXPECT_TRUE(accepted(nested(depth - 1, "<a>", "</a>").insert(3, "<b/>")));
    EXPECT_FALSE(accepted(nested(depth, "<a>", "</a>").insert(depth * 3, "<b/>")))
        << "an empty element one level below the limit is nested too deep";
    // Closing tags and markup inside attribute values do not fool the count.
    EXPECT_FALSE(accepted(nested(depth + 1, "<a x=\"</a>\">", "</a>")));
    EXPECT_FALSE(accepted(nested(depth + 1, "<a x='/>'>", "</a>")));
    EXPECT_FALSE(accepted(hostile::nestedText(50000)));

    const auto padded = [](size_t bytes)
    {
        std::string text = "<a>";
        text += std::string(bytes - 7, ' ');
        return text + "</a>";
    };
    EXPECT_TRUE(accepted(padded(GuardedXmlLimits::maxBytes)));
    EXPECT_FALSE(accepted(padded(GuardedXmlLimits::maxBytes + 1)));
}

TEST(GuardedXml, RefusesWhatTheParserWouldReadDifferently)
{
    const std::pair<const char*, bool> cases[] = {
        {"<?xml version=\"1.0\"?> <a b=\"1\" c='2'><!-- note --><d/>text &amp; &lt; &#65; "
         "&#x42;</a>",
         true},
        {"<a/> ", true},
        {"<a/><b/>", false},                // a second root
        {"<a>", false},                     // unclosed
        {"<a></a></a>", false},             // closes more than it opened
        {"</a>", false},                    //
        {"<a b=\"1\" b=\"2\"/>", false},    // repeated attribute
        {"<a 1b=\"1\"/>", false},           // not a name
        {"<a b=1/>", false},                // unquoted value
        {"<a b=\"<\"/>", false},            // markup in a value
        {"<a b=\"&foo; x\"/>", false},      // an entity the parser skips to ';' for
        {"<a>&#x;</a>", false},             // a reference without digits
        {"<a>&#1234567890123;</a>", false}, // longer than the parser reads
        {"<!DOCTYPE a [<!ENTITY e \"<a>\">]><a>&e;</a>", false},
        {"<a><![CDATA[<a>]]></a>", false},
        {"<a><?pi x?></a>", false}, // an instruction inside
        {"<a>\xc3</a>", false},     // broken UTF-8
        {"<\xc3\xa9/>", false},     // a name the parser reads further
        {"<a><!-- unterminated </a>", false},
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(accepted(text), ok) << text;
}

// A preset file saved by a text editor may start with a byte-order mark and blank lines,
// which the framework's file reader skips; a state is the framework's own text and is read
// without them. Either way, what follows is guarded as before.
TEST(GuardedXml, AFileMayStartWithAByteOrderMarkAndBlankLinesAStateMayNot)
{
    const std::string bom = "\xef\xbb\xbf", declaration = "<?xml version=\"1.0\"?>\r\n";
    const std::string root = "<PARAMETERS attack=\"0.5\"/>";
    struct Case
    {
        std::string text;
        bool state, file;
    };
    const Case cases[] = {
        {declaration + root, true, true},
        {"\r\n\n" + root, true, true},
        {bom + declaration + root, false, true},
        {bom + root, false, true},
        {"\r\n\r\n \t" + declaration + root, false, true},
        {bom + "\n\n" + declaration + "\n" + root, false, true},
        {bom, false, false},
        {bom + bom + root, false, false},
        {"\n" + bom + root, false, false},
        {root + bom, false, false},
        {bom + declaration + "<?pi x?>" + root, false, false},
        {bom + "<!DOCTYPE a [<!ENTITY e \"<a>\">]><a>&e;</a>", false, false},
        {bom + "\n" + nested(GuardedXmlLimits::maxDepth + 1, "<a>", "</a>"), false, false},
        {"\xfe\xff" + root, false, false}, // UTF-16's mark is not UTF-8
    };
    const auto file = juce::File::createTempFile(".xml");
    for (const auto& c : cases)
    {
        const auto shown = ::testing::PrintToString(c.text);
        EXPECT_EQ(accepted(c.text), c.state) << "state: " << shown;
        const auto read = parseGuardedXml(c.text.data(), c.text.size(), GuardedXmlSource::file);
        EXPECT_EQ(read != nullptr, c.file) << "file: " << shown;
        if (read == nullptr)
            continue;
        // What the framework's own reader makes of the same file.
        ASSERT_TRUE(file.replaceWithData(c.text.data(), c.text.size()));
        const auto framework = juce::parseXML(file);
        ASSERT_NE(framework, nullptr) << shown;
        EXPECT_TRUE(read->isEquivalentTo(framework.get(), false)) << shown;
    }
    file.deleteFile();
}

// Attributes the caller does not read never reach the parser, whatever the
// element; the rest of the text is read as before, and dropped attributes are
// checked like kept ones.
TEST(GuardedXml, LeavesOutAttributesOutsideTheKeptNames)
{
    const std::string_view kept[] = {"id", "value"};
    const std::string text = "<Parameters a=\"1\"><PARAM x=\"2\" id=\"gate\"y='3'value=\"-6\" "
                             "z=\"&amp;\"/><other id=\"o\" w=\"4\"/></Parameters>";
    const auto xml = parseGuardedXml(text.data(), text.size(), GuardedXmlSource::state, kept);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getNumAttributes(), 0);
    const auto* param = xml->getChildElement(0);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->getNumAttributes(), 2);
    EXPECT_EQ(param->getStringAttribute("id"), "gate");
    EXPECT_EQ(param->getStringAttribute("value"), "-6");
    const auto* other = xml->getChildElement(1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getTagName(), "other");
    EXPECT_EQ(other->getNumAttributes(), 1);

    for (const std::string refused : {"<P x=\"1\" x=\"2\"/>", "<P x=\"&bogus;\"/>", "<P x=\"1/>"})
    {
        SCOPED_TRACE(refused);
        EXPECT_EQ(parseGuardedXml(refused.data(), refused.size(), GuardedXmlSource::state, kept),
                  nullptr);
    }
}

// A host may restore state on a thread with a small stack: the deep state is
// refused without recursion, and a real state is restored there as well.
TEST(GuardedXml, StatesAreRestoredOnASixtyFourKilobyteStack)
{
    struct Restore
    {
        vorn::TarnwickSendAudioProcessor processor;
        const juce::MemoryBlock* state = nullptr;
    } restore;
    auto* gate = restore.processor.parameters.getParameter("gate");
    gate->setValueNotifyingHost(gate->convertTo0to1(-20.0f));
    juce::MemoryBlock saved;
    restore.processor.getStateInformation(saved);
    gate->setValueNotifyingHost(gate->convertTo0to1(-45.0f));

    const auto deep = hostile::deeplyNested();
    for (const auto& [state, gateAfter] : {std::pair{&deep, -45.0f}, {&saved, -20.0f}})
    {
        restore.state = state;
        runWithStack(
            64 * 1024,
            [](void* r)
            {
                auto& job = *static_cast<Restore*>(r);
                job.processor.setStateInformation(job.state->getData(), (int) job.state->getSize());
            },
            &restore);
        EXPECT_FLOAT_EQ(restore.processor.parameters.getRawParameterValue("gate")->load(),
                        gateAfter);
    }
}
