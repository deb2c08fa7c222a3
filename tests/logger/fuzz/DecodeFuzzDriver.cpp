// Runs the decoding fuzz target without libFuzzer: over images of random
// records, logger-style images with data-file entries, their truncations and
// mutations, random entry sequences and random bytes. Deterministic.
//   tallix_decode_fuzz_driver [COUNT]   COUNT generated inputs (default 100000)
//   tallix_decode_fuzz_driver FILE...   replays saved inputs
#include "DecodeFuzzTarget.h"
#include "../RandomRecord.h"

#include "logger/USB2440QRTConfig.h"
#include "logger/USB2440QRTEncoder.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using vtx::qrt7700::USB2440QRTConfig;
using vtx::qrt7700::USB2440QRTEncoder;
using Words = std::vector<uint16_t>;
using Bytes = std::vector<uint8_t>;

// Writes each word low byte first, e.g. 0x0102 becomes bytes 0x02 then 0x01, giving twice as many
// bytes as words.
Bytes ToBytes(const Words& words)
{
    Bytes bytes(2 * words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    return bytes;
}

// Fills a USB2440QRT record at random, encodes it, and copies exactly wordCount words out of the
// image buffer.
Words RandomRecordImage(std::mt19937& rng)
{
    USB2440QRTConfig record(vtx::USB2440QRT);
    tallix_test::RandomizeRecord(record, rng);
    const auto image = USB2440QRTEncoder(record).Image();
    return Words(image->buffer.get(), image->buffer.get() + image->wordCount);
}

// Keeps only the low 16 bits of the generator's 32-bit output.
uint16_t RandomWord(std::mt19937& rng)
{
    return static_cast<uint16_t>(rng());
}

// A record's image as a logger writes it into a data file: extra FD entries
// after scan-list entries, the logger-only entries, the end word, then scans.
Words LoggerImage(const Words& image, std::mt19937& rng)
{
    Words out;
    std::size_t p = 0;
    // A leading 0x0001 is copied alone; the loop below would read its low byte as a count and take
    // the next word as its data.
    if (!image.empty() && image[0] == 0x0001)
        out.push_back(image[p++]);
    while (p < image.size()) {
        // The header's low byte counts the words after it, e.g. 0x0102 spans three words.
        const std::size_t n = image[p] & 0xFF;
        out.insert(out.end(), image.begin() + p, image.begin() + p + 1 + n);
        // Half the time a scan-list entry is followed by an FD entry with 0 to 2 random words, its
        // low byte matching that count.
        if (image[p] == 0x0102 && rng() % 2 == 0) {
            const uint16_t extra = rng() % 3;
            out.push_back(static_cast<uint16_t>(0xFD00 | extra));
            for (uint16_t i = 0; i < extra; ++i)
                out.push_back(RandomWord(rng));
        }
        p += 1 + n;
    }
    static const uint16_t pids[] = {238, 239, 250, 251, 252, 7};
    // The word after 0xFB01 is drawn from pids.
    out.insert(out.end(), {0xFB01, pids[rng() % std::size(pids)]});
    out.push_back(0xFC06);
    for (int i = 0; i < 6; ++i)
        out.push_back(rng() % 4 == 0 ? 0 : static_cast<uint16_t>(0x3030 + rng() % 10));
    out.insert(out.end(), {0x3102, RandomWord(rng), RandomWord(rng)});
    // Low byte 0x20 matches the 32 random words each of these two entries carries.
    for (uint16_t header : {0x2020, 0x2120}) {
        out.push_back(header);
        for (int i = 0; i < 32; ++i)
            out.push_back(RandomWord(rng));
    }
    // Builds headers 0x2202 through 0x2702, each followed by two random words.
    for (uint16_t tag = 0x22; tag <= 0x27; ++tag)
        out.insert(out.end(), {static_cast<uint16_t>(tag << 8 | 0x02), RandomWord(rng), RandomWord(rng)});
    // The end word has high byte 0xFF and a random low byte; 0 to 63 scan words follow it.
    out.push_back(static_cast<uint16_t>(0xFF00 | (rng() & 0xFF)));
    const std::size_t scans = rng() % 64;
    for (std::size_t i = 0; i < scans; ++i)
        out.push_back(RandomWord(rng));
    return out;
}

// Entries with headers the decoder knows, now and then with a wrong count or
// cut short.
Words RandomEntries(std::mt19937& rng)
{
    static const uint16_t headers[] = {
        0x0001, 0x0102, 0x0601, 0x0701, 0x0801, 0x0901, 0x0A02, 0x0B03, 0x0C02, 0x0E03, 0x0202, 0x0302,
        0x0402, 0x0502, 0x1002, 0x1101, 0x1401, 0x1701, 0x1802, 0x1B02, 0x1C01, 0x1F01, 0x2020, 0x2120,
        0x2202, 0x2702, 0x3001, 0x3102, 0xF601, 0xF801, 0xFA00, 0xFA01, 0xFA05, 0xFAFF, 0xFB01, 0xFC06,
        0xFD02, 0xFF00};
    Words out;
    if (rng() % 2 == 0)
        out.push_back(0x0001);
    const std::size_t entries = rng() % 40;
    for (std::size_t e = 0; e < entries; ++e) {
        uint16_t header = headers[rng() % std::size(headers)];
        // One entry in eight gets a random low byte, so its count can be anything from 0 to 255.
        if (rng() % 8 == 0)
            header = static_cast<uint16_t>((header & 0xFF00) | (rng() & 0xFF));
        out.push_back(header);
        std::size_t n = header & 0xFF;
        // One entry in sixteen carries only 0 to n words, leaving it cut short.
        if (rng() % 16 == 0)
            n = rng() % (n + 1);
        for (std::size_t i = 0; i < n; ++i) {
            // Scan-list words pick channel codes near the interesting ones.
            if (header == 0x0102 && i == 0)
                out.push_back(static_cast<uint16_t>((rng() % 3) | (rng() % 24) << 4 | (rng() % 4) << 13));
            else
                out.push_back(rng() % 4 == 0 ? static_cast<uint16_t>(rng() % 32) : RandomWord(rng));
        }
    }
    return out;
}

Bytes Mutate(Bytes bytes, std::mt19937& rng)
{
    // One to eight edits; deletions and insertions shift the bytes, so later words often fall out
    // of alignment.
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const std::size_t at = rng() % bytes.size();
        switch (rng() % 4) {
        case 0: bytes[at] = static_cast<uint8_t>(rng()); break;
        case 1: bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 2: bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at)); break;
        default: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng())); break;
        }
    }
    return bytes;
}

// Input i: a corpus image as it is, cut short, mutated, a random entry
// sequence or random bytes.
void RunInput(const std::vector<Bytes>& corpus, std::size_t i, std::mt19937& rng)
{
    // The seed is drawn for every input, even for the two cases that ignore it.
    const Bytes& seed = corpus[rng() % corpus.size()];
    Bytes input;
    // Over six consecutive inputs: one plain seed, one prefix of 0 to size bytes, two mutations,
    // one entry sequence and one block of 0 to 511 random bytes.
    switch (i % 6) {
    case 0: input = seed; break;
    case 1: input.assign(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(rng() % (seed.size() + 1))); break;
    case 2:
    case 3: input = Mutate(seed, rng); break;
    case 4: input = ToBytes(RandomEntries(rng)); break;
    default:
        input.resize(rng() % 512);
        for (uint8_t& b : input)
            b = static_cast<uint8_t>(rng());
        break;
    }
    // The round trip costs twice the decoding; every eighth input takes it.
    tallix_test::DecodeFuzzInput(input.data(), input.size(), i % 8 == 7);
}

// Every saved file is decoded with the round trip; the first unreadable file ends the run with
// status 1.
int Replay(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        tallix_test::DecodeFuzzInput(bytes.data(), bytes.size(), true);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t count = 100000;
    // A single argument that parses fully as a number is the count, e.g. "500"; anything else,
    // such as a file name starting with a digit, is replayed.
    if (argc == 2) {
        const char* end = argv[1] + std::strlen(argv[1]);
        if (std::from_chars(argv[1], end, count).ptr != end)
            return Replay(argc, argv);
    } else if (argc > 2) {
        return Replay(argc, argv);
    }

    // The fixed seed makes the 80 corpus images the same on every run: a plain and a logger image
    // for each of the 40 records.
    std::mt19937 rng(20240521);
    std::vector<Bytes> corpus;
    for (int i = 0; i < 40; ++i) {
        const Words image = RandomRecordImage(rng);
        corpus.push_back(ToBytes(image));
        corpus.push_back(ToBytes(LoggerImage(image, rng)));
    }

    // Inputs are independent; a few threads keep the sanitizer run short.
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
        // Each thread has its own generator, seeded 1000 + t, and takes indices t, t + threads and
        // so on, so every index below count runs once; the corpus is only read.
        workers.emplace_back([&corpus, t, threads, count] {
            std::mt19937 rng(static_cast<uint32_t>(1000 + t));
            for (std::size_t i = t; i < count; i += threads)
                RunInput(corpus, i, rng);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    // The count printed is the number requested, which the threads together have fully covered.
    std::printf("decoded %zu inputs\n", count);
    return 0;
}
