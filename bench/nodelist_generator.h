// A generated distribution nodelist of the real shape, for the nodelist
// benchmarks: four zones, regions, about 1,000 nets of hosts, hubs and
// nodes (about 30 each), flags and underscores, CR LF and the end-of-file
// byte, the CRC in the first line; and the nodediff of the next week
// (one node in 40 changed, one in 150 gone, one in 100 new). `scale`
// multiplies the nets.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "nodelist/nodelist_diff.h"

namespace nodelist_bench {

struct GeneratedLists {
    std::string oldList;
    std::string diff;
    std::string newList;
    std::vector<std::string> sysops;  // as the lines write them, for lookups
};

// A name-like word: a capital, then syllables, spread over the alphabet as
// the names of a real list are.
inline std::string word(std::mt19937& random, bool capital) {
    static const char* const kConsonants[] = {"b", "c", "d",  "f",  "g",  "h",  "j",   "k",
                                              "l", "m", "n",  "p",  "r",  "s",  "t",   "v",
                                              "w", "z", "st", "br", "gr", "kl", "sch", "th"};
    static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ei", "au", "ie"};
    std::string text(1, static_cast<char>((capital ? 'A' : 'a') + random() % 26));
    const int syllables = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < syllables; ++i) {
        text += kVowels[random() % std::size(kVowels)];
        text += kConsonants[random() % std::size(kConsonants)];
    }
    return text;
}

inline std::string nodeLine(std::mt19937& random, const char* keyword, unsigned number,
                            std::string& sysop) {
    static const char* const kFlags[] = {"CM,XA,V34,IBN",  "XA,V32B,V42B", "CM,XX,IBN:24554",
                                         "MO,V34",         "CM,XW,IFC,ITN", "XA,INA:bbs.example.org",
                                         "CM,IBN,U,ENC",   "XR,V90C"};
    sysop = word(random, true) + "_" + word(random, true);
    char phone[32];
    std::snprintf(phone, sizeof phone, "%u-%u-555-%04u", 1 + static_cast<unsigned>(random() % 90),
                  10 + static_cast<unsigned>(random() % 900), static_cast<unsigned>(random() % 10000));
    return std::string(keyword) + "," + std::to_string(number) + "," + word(random, true) + "_BBS," +
           word(random, true) + "_" + word(random, true) + "," + sysop + "," + phone + ",33600," +
           kFlags[random() % std::size(kFlags)] + "\r\n";
}

inline std::string header(int day, uint16_t crc) {
    char line[96];
    std::snprintf(line, sizeof line, ";A Friday, December %d, 2024 -- Day number %03d : %05u\r\n",
                  day - 335, day, static_cast<unsigned>(crc));
    return line;
}

// Lines of the old list (without its first line) and what the diff does to each.
inline GeneratedLists generateLists(int scale) {
    std::mt19937 random(5000);
    std::vector<std::string> body = {";S\r\n", ";S A generated nodelist\r\n", ";\r\n"};
    GeneratedLists lists;
    std::string sysop;
    unsigned net = 100;
    const int nets = 1000 * scale;
    for (int zone = 1; zone <= 4; ++zone) {
        body.push_back(nodeLine(random, "Zone", static_cast<unsigned>(zone), sysop));
        for (int region = 0; region < 12; ++region) {
            body.push_back(nodeLine(random, "Region", static_cast<unsigned>(zone * 10 + region), sysop));
            for (int n = 0; n < nets / 48; ++n, ++net) {
                body.push_back(nodeLine(random, "Host", net, sysop));
                lists.sysops.push_back(sysop);
                const int nodes = 10 + static_cast<int>(random() % 40);
                for (int node = 1; node <= nodes; ++node) {
                    const char* keyword = node % 10 == 1 ? "Hub" : node % 17 == 0 ? "Pvt" : "";
                    body.push_back(nodeLine(random, keyword, static_cast<unsigned>(node), sysop));
                    lists.sysops.push_back(sysop);
                }
            }
        }
    }
    std::string oldBody;
    for (const std::string& line : body) oldBody += line;
    lists.oldList = header(358, nodelist::crc16(oldBody)) + oldBody + "\x1A";

    // The diff: runs of copied lines, changed, deleted and added ones.
    std::string newBody;
    std::string commands;
    long copied = 0;
    auto flushCopies = [&] {
        // Appended in parts: g++ 12 takes "C" + a number for an overlapping copy.
        if (copied > 0) commands.append("C").append(std::to_string(copied)).append("\r\n");
        copied = 0;
    };
    for (std::size_t i = 0; i < body.size(); ++i) {
        const unsigned roll = static_cast<unsigned>(random() % 600);
        const bool nodeLineHere = body[i][0] == ',';
        if (nodeLineHere && roll < 15) {  // changed
            flushCopies();
            std::string changed = body[i];
            changed.replace(changed.find("33600"), 5, "9600");
            commands += "D1\r\nA1\r\n" + changed;
            newBody += changed;
        } else if (nodeLineHere && roll < 19) {  // gone
            flushCopies();
            commands += "D1\r\n";
        } else {
            newBody += body[i];
            ++copied;
        }
        if (nodeLineHere && roll >= 594) {  // a new node after it
            flushCopies();
            const std::string added = nodeLine(random, "", 900 + static_cast<unsigned>(i % 99), sysop);
            commands += "A1\r\n" + added;
            newBody += added;
        }
    }
    flushCopies();
    const std::string newHeader = header(365, nodelist::crc16(newBody));
    lists.newList = newHeader + newBody + "\x1A";
    lists.diff = header(358, nodelist::crc16(oldBody)) + "D1\r\nA1\r\n" + newHeader + commands + "\x1A";
    return lists;
}

}  // namespace nodelist_bench
