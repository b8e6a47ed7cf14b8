// The one settings record of the program, read from and written to the
// settings file. Texts are CP437 bytes; their capacities are the widths the
// setup editor allows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fido/stored_message.h"

namespace settings {

// The attribute word of every request message.
using StatusFlags = fido::StatusFlags;

constexpr std::size_t kSysopNameCap = 35;
constexpr std::size_t kAddressCap = 19;
constexpr std::size_t kPathCap = 51;
constexpr std::size_t kListPathCap = 50;
constexpr std::size_t kAliasCap = 8;
constexpr std::size_t kPackerCap = 48;
constexpr std::size_t kMailerTypeCap = 24;
constexpr std::size_t kSwapPathCap = 35;
constexpr std::size_t kRescanCommandCap = 42;
constexpr std::size_t kOutboundPathCap = 99;

constexpr int kFilelistSlots = 10;
constexpr int kPackerSlots = 6;  // ARC, ZIP, ZOO, LZH, PAK, ARJ

struct FilelistSlot {
    std::string path;   // a filelist, possibly an archive; empty: unused
    std::string alias;  // short name shown in list choices
};

struct PackerSlot {
    std::string command;  // unpacker program and options; empty: none
};

struct Config {
    std::string sysopName;
    std::string ownAddress;
    std::string netmailPath;
    std::string systemPath;
    std::string userlistPath;
    int16_t baudRate = 0;
    StatusFlags statusFlags = fido::kDefaultStatusFlags;
    uint8_t rescanEnabled = 1;
    uint8_t thanksEnabled = 1;
    uint16_t userlistStamp = 0;
    std::array<uint8_t, 4> reservedBytes{};
    std::array<FilelistSlot, kFilelistSlots> filelists;
    std::array<PackerSlot, kPackerSlots> packers;
    std::string mailerType;
    uint8_t swapEnabled = 0;
    uint8_t useEms = 0;
    std::string swapPath = "/";
    std::string rescanCommand;
    std::string outboundPath;  // binkd's outbound of the own zone
};

// The defaults before reading, the built-in name and address included.
Config defaultConfig();

// The mailer type that reads its outbound, not stored messages: "binkd" in
// any case.
bool usesOutbound(const Config& config);

// A Binkley (or binkd) mailer with rescan on: the rescan command is asked
// for when rescan is switched on, and saved with the flags.
bool rescanCommandDue(const Config& config);

// The built-in defaults of the operator's name and address.
extern const char* const kBuiltInSysopName;
extern const char* const kBuiltInAddress;

}  // namespace settings
