// The page bridge's reading of one call text: what is run, what is refused at once with its
// address, and what is dropped.
#include "nimbrel/base/page_call.h"

#include <gtest/gtest.h>

#include <string>

#include "nimbrel/base/json_text.h"

namespace nimbrel {
namespace {

// Arrays nested `depth` deep around a number.
std::string nested(size_t depth) {
    // A depth of 3 gives [[[1]]]. The call's own object adds one more level around this.
    return std::string(depth, '[') + "1" + std::string(depth, ']');
}

// The command is escaped as JSON, but args goes in as raw text, so a case can pass nesting that no
// JSON value had to be built for.
std::string call_text(const std::string& command, const std::string& args) {
    return R"({"id":7,"pageId":"p-1","cmd":)" + to_json_text(nlohmann::json(command)) +
           R"(,"args":)" + args + "}";
}

// The call's arguments padded to exactly `size` bytes of text.
std::string call_of_size(size_t size) {
    // The frame is the same call with an empty string, 49 bytes long. Each x adds one byte, so
    // size 100 takes 51 of them. A size below the frame's would wrap the subtraction to a huge
    // count.
    const std::string frame = call_text("c", R"({"s":""})");
    return call_text("c", R"({"s":")" + std::string(size - frame.size(), 'x') + R"("})");
}

// One line for what the reading came to.
std::string summary(const PageCallReading& reading) {
    // The command is cut to eight characters and arguments over 40 bytes become "<large>", so
    // megabyte cases still have short expected lines.
    if (const auto* call = std::get_if<PageCall>(&reading)) {
        const std::string args = to_json_text(call->args);
        return "call " + to_json_text(call->address.id) + " " + call->address.page_id + " " +
               call->command.substr(0, 8) + (call->bytes_payload ? " bytes " : " ") +
               (args.size() > 40 ? "<large>" : args);
    }
    if (const auto* refused = std::get_if<RefusedCall>(&reading)) {
        return "refused " + to_json_text(refused->address.id) + " " + refused->address.page_id +
               ": " + refused->reason;
    }
    return "dropped";
}

// Texts are made when their case runs: some are megabytes, and a table of them built while the
// tests register would cost every start of the binary (each CTest case) seconds.
struct PageCallCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture; kLongestName is usable
    // in them because it is a namespace constant.
    std::string (*text)();
    std::string expected;
};

class PageCallText : public ::testing::TestWithParam<PageCallCase> {};

TEST_P(PageCallText, IsRunRefusedOrDropped) {
    EXPECT_EQ(summary(read_page_call(GetParam().text())), GetParam().expected) << GetParam().what;
}

const std::string kLongestName(kMaxCommandNameBytes, 'n');

// A call over a limit is refused if its id and page id can be read, since only then is there an
// address to answer; otherwise it is dropped. The call's own object counts as a level, so
// arguments may nest kMaxJsonDepth - 1 deep and no deeper. Brackets inside a string do not count,
// even after an escaped quote.
INSTANTIATE_TEST_SUITE_P(
    Texts, PageCallText,
    ::testing::Values(
        PageCallCase{"a call", [] { return call_text("c", R"({"a":[1]})"); },
                     R"(call 7 p-1 c {"a":[1]})"},
        PageCallCase{"a raw bytes body",
                     [] { return std::string(R"({"id":1,"pageId":"p","cmd":"c","bytes":true})"); },
                     "call 1 p c bytes {}"},
        PageCallCase{"no JSON", [] { return std::string(R"({"id":1,"pageId":"p","cmd":)"); },
                     "dropped"},
        PageCallCase{"a negative id",
                     [] { return std::string(R"({"id":-1,"pageId":"p","cmd":"c"})"); }, "dropped"},
        PageCallCase{"no page id", [] { return std::string(R"({"id":1,"cmd":"c"})"); }, "dropped"},
        PageCallCase{"the deepest arguments",
                     [] { return call_text("c", nested(kMaxJsonDepth - 1)); },
                     "call 7 p-1 c <large>"},
        PageCallCase{"one level deeper", [] { return call_text("c", nested(kMaxJsonDepth)); },
                     "refused 7 p-1: call arguments nested too deeply"},
        PageCallCase{"200,000 levels", [] { return call_text("c", nested(200'000)); },
                     "refused 7 p-1: call arguments nested too deeply"},
        PageCallCase{"200,000 levels and no address", [] { return nested(200'000); }, "dropped"},
        PageCallCase{
            "brackets inside strings",
            [] { return call_text("c", R"({"s":"\"[[[[)" + std::string(200, '{') + R"("})"); },
            "call 7 p-1 c <large>"},
        PageCallCase{"the longest name", [] { return call_text(kLongestName, "{}"); },
                     "call 7 p-1 nnnnnnnn {}"},
        PageCallCase{"a longer name", [] { return call_text(kLongestName + "n", "{}"); },
                     "refused 7 p-1: command name too long"},
        PageCallCase{"the largest call", [] { return call_of_size(kMaxPageCallBytes); },
                     "call 7 p-1 c <large>"},
        PageCallCase{"a larger call", [] { return call_of_size(kMaxPageCallBytes + 1); },
                     "refused 7 p-1: call too large"},
        PageCallCase{"a larger call cut in its head",
                     [] {
                         // Twenty characters end inside the page id, at "p-, and the spaces then
                         // take the text over the size limit. With the address incomplete, no
                         // refusal can be sent.
                         return call_of_size(kMaxPageCallBytes + 1).substr(0, 20) +
                                std::string(kMaxPageCallBytes, ' ');
                     },
                     "dropped"},
        PageCallCase{"a larger call whose address comes last",
                     [] {
                         // This text is well-formed, but the address stands behind the oversized
                         // string. It is dropped where the same size with the address first is
                         // refused, so senders need to put id and pageId at the front.
                         return R"({"cmd":"c","args":")" + std::string(kMaxPageCallBytes, 'x') +
                                R"(","id":1,"pageId":"p"})";
                     },
                     "dropped"}));

}  // namespace
}  // namespace nimbrel
