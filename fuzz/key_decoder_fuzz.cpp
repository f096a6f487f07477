// Any bytes from a terminal, decoded as the console does: bytes arrive a
// chunk at a time into a buffer of 64, undecided bytes wait out the
// decoder's wait unless the next chunk comes sooner, until nothing is left.
// Every answer must take bytes that are there, no wait may last, and the
// buffer must never fill undecided.  In the second mode the bytes are the
// inside of one escape string, which must be taken whole however long, so
// that only the key after it is left.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "console/keys/key_decoder.h"

namespace {

using std::chrono::milliseconds;

constexpr std::size_t capacity = 64;  // the caller's buffer

void check(bool condition) {
    if (!condition) std::abort();
}

struct Arrival {
    std::size_t chunk;  // bytes that come at once
    milliseconds pause;  // between chunks
};

// The keys of a stream, each checked against the decoder's contract.
std::vector<DecodedKey> decode_stream(KeyDecoder& decoder, std::span<const unsigned char> stream, Arrival arrival,
                                      milliseconds escape_wait) {
    std::vector<DecodedKey> keys;
    std::size_t start = 0;    // the first byte held
    std::size_t arrived = 0;  // the bytes come so far
    const auto arrive = [&] { arrived = std::min({stream.size(), arrived + arrival.chunk, start + capacity}); };
    while (start < stream.size()) {
        if (arrived == start) {
            // A pause as long as the escape wait ends a string being dropped.
            if (decoder.inside_escape_string() && arrival.pause >= escape_wait) decoder.silence_came();
            arrive();
        }
        const auto held = stream.subspan(start, arrived - start);
        DecodedKey decoded = decoder.decode(held, milliseconds::zero());
        if (decoded.outcome == DecodedKey::Outcome::need_more) {
            check(held.size() < KeyDecoder::longest_sequence);
            check(decoded.wait > milliseconds::zero() && decoded.wait <= escape_wait);
            if (arrived < stream.size() && arrival.pause < decoded.wait) {
                arrive();
                continue;
            }
            // The wait is over without another byte: now it must decide.
            decoded = decoder.decode(held, decoded.wait);
            check(decoded.outcome != DecodedKey::Outcome::need_more);
        }
        check(decoded.length >= 1 && decoded.length <= held.size());
        if (decoded.outcome == DecodedKey::Outcome::key) {
            if (decoded.key.code == 0) check(decoded.key.scan_code != 0);
            keys.push_back(decoded);
        }
        start += decoded.length;
    }
    return keys;
}

// One escape string around the bytes given, and an 'a' after it.
std::vector<unsigned char> escape_string(std::span<const unsigned char> inside) {
    constexpr auto introducers = std::to_array<unsigned char>({'[', ']', ']', 'P', '_', '^', 'X'});
    const std::size_t kind = inside.empty() ? 0 : inside[0] % introducers.size();
    const bool control_sequence = kind == 0;
    std::vector<unsigned char> string = {27, introducers[kind]};
    for (unsigned char c : inside) {
        if (control_sequence) {
            // Parameter and intermediate bytes, but for rxvt's '$', which ends a key.
            c = static_cast<unsigned char>(0x20 + c % 0x20);
            string.push_back(c == '$' ? '#' : c);
        } else {
            // No ESC or BEL, which may end it, nor a control that cuts it short.
            string.push_back(c < 0x20 && (c < 8 || c > 13) ? 'x' : c);
        }
    }
    if (control_sequence) string.push_back(inside.empty() ? '~' : static_cast<unsigned char>(0x40 + inside.back() % 0x3F));
    else if (kind == 1) string.push_back(7);  // OSC's BEL
    else string.insert(string.end(), {27, '\\'});
    string.push_back('a');
    return string;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte chooses the terminal (its erase character and
    // codeset), the mode, and how many bytes a read brings; the second, how
    // long the typist pauses between reads.
    const KeyDecoder::Settings settings = {
        .erase_character = static_cast<unsigned char>(data[0] & 1 ? 8 : 127),
        .codeset = Codeset::named(data[0] & 2 ? "UTF-8" : "ISO-8859-1"),
    };
    const bool one_escape_string = (data[0] & 4) != 0;
    const Arrival arrival{.chunk = 1u + (data[0] >> 3), .pause = milliseconds(data[1] % 40)};
    const std::span<const unsigned char> bytes(data + 2, size - 2);
    KeyDecoder decoder(settings);

    if (!one_escape_string) {
        decode_stream(decoder, bytes, arrival, settings.escape_wait);
        return 0;
    }
    // A terminal sends a string in one write: its bytes come without a pause.
    const std::vector<unsigned char> string = escape_string(bytes);
    const auto keys = decode_stream(decoder, string, {.chunk = arrival.chunk, .pause = milliseconds::zero()},
                                    settings.escape_wait);
    check(!keys.empty() && keys.back().key.code == 'a');
    // A short control sequence may be a key; anything else is none.
    check(keys.size() == 1 || (keys.size() == 2 && string[1] == '[' && keys[0].key.code == 0));
    return 0;
}
