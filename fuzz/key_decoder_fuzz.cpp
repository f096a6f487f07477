// Any bytes from a terminal, decoded as the console does: the shortest
// prefix that decides, waiting out what stays undecided, until nothing is
// left.  Every answer must take bytes that are there, and no wait may last.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/key_decoder.h"

namespace {

using std::chrono::milliseconds;

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte chooses the terminal: its erase character and encoding.
    const KeyDecoder decoder({static_cast<unsigned char>(data[0] & 1 ? 8 : 127), (data[0] & 2) != 0});
    // The second, how long the typist pauses between bytes.
    const milliseconds pause{data[1] % 40};
    const std::span<const unsigned char> stream(data + 2, size - 2);

    std::size_t start = 0;
    while (start < stream.size()) {
        DecodedKey decoded;
        std::size_t length = 1;
        for (;; ++length) {
            // Decided as each byte arrives ...
            const auto bytes = stream.subspan(start, length);
            decoded = decoder.decode(bytes, milliseconds::zero());
            if (decoded.outcome != DecodedKey::Outcome::need_more) break;
            check(decoded.wait > milliseconds::zero() && decoded.wait <= keys::sequence_wait);
            if (start + length < stream.size() && pause < decoded.wait) continue;
            // ... or once the wait is over without one: then it must decide.
            decoded = decoder.decode(bytes, decoded.wait);
            check(decoded.outcome != DecodedKey::Outcome::need_more);
            break;
        }
        check(decoded.length >= 1 && decoded.length <= length);
        if (decoded.outcome == DecodedKey::Outcome::key && decoded.code == 0) check(decoded.scan_code != 0);
        start += decoded.length;
    }
    return 0;
}
