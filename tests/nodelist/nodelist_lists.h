// A distribution nodelist of day 358 and the nodediff that makes day 365 of
// it, laid out as they are sent: CR LF line ends, ';' comments, Zone,
// Region, Host and Hub lines, underscores for blanks, the end-of-file byte.
// The CRC values in the first lines (42169 and 34306) were computed apart
// from the code under test, by a bit-by-bit CRC-16 (polynomial 0x1021,
// start 0) in Python, checked against binascii.crc_hqx.
#pragma once

#include <string>

namespace nodelist_test {

inline const std::string kHeader358 = ";A Friday, December 23, 2024 -- Day number 358 : 42169";
inline const std::string kHeader365 = ";A Friday, December 30, 2024 -- Day number 365 : 34306";

inline const std::string kBody358 =
    ";S\r\n"
    ";S A test nodelist for VARO.\r\n"
    ";\r\n"
    "Zone,2,Europe,Amsterdam_NL,Ward_Dijkstra,31-20-555-0100,33600,CM,XA,IBN\r\n"
    ";\r\n"
    "Region,24,Germany,Berlin,Klaus_Meyer,49-30-555-0124,9600,CM,XX\r\n"
    "Host,240,Net_240,Hamburg,Jan_van_der_Berg,49-40-555-0240,33600,CM,XA,V34\r\n"
    "Hub,1,Hub_One,Hamburg,Anna_Smith,49-40-555-0001,9600,XW\r\n"
    ",5,Five_BBS,Kiel,John_Paul_Smith,49-431-555-0005,2400,XB\r\n"
    ",17,The_Seventeen,Luebeck,Miller,-Unpublished-,300,MO\r\n"
    "Pvt,18,Private_Place,Bremen,Hans_Schulz,-Unpublished-,300,INA:pvt.example.org,IBN\r\n"
    "Hold,19,Held_BBS,Bremen,Eva_Braun,-Unpublished-,300,XA\r\n"
    "Down,20,Down_BBS,Kiel,Otto_Weber,49-431-555-0020,9600,CM,XA\r\n"
    "Host,250,Net_250,Bremen,betty_baker,49-421-555-0250,9600,XX\r\n"
    ",7,Seven_Seas,Bremen,Smith,49-421-555-0007,9600,XR\r\n"
    "Zone,1,North_America,Ottawa,Tom_Jones,1-613-555-0001,9600,CM,XA\r\n"
    "Host,2,Net_2,Ottawa,,1-613-555-0002,9600\r\n"
    ",3,Third,Ottawa,Ann_Lee,1-613-555-0003,9600,XC\r\n";

inline const std::string kList358 = kHeader358 + "\r\n" + kBody358 + "\x1A";

// Day 365: node 2:240/17 gone, 2:240/21 new, the sysop of 2:250/7 renamed.
inline const std::string kList365 =
    kHeader365 + "\r\n" +
    ";S\r\n"
    ";S A test nodelist for VARO.\r\n"
    ";\r\n"
    "Zone,2,Europe,Amsterdam_NL,Ward_Dijkstra,31-20-555-0100,33600,CM,XA,IBN\r\n"
    ";\r\n"
    "Region,24,Germany,Berlin,Klaus_Meyer,49-30-555-0124,9600,CM,XX\r\n"
    "Host,240,Net_240,Hamburg,Jan_van_der_Berg,49-40-555-0240,33600,CM,XA,V34\r\n"
    "Hub,1,Hub_One,Hamburg,Anna_Smith,49-40-555-0001,9600,XW\r\n"
    ",5,Five_BBS,Kiel,John_Paul_Smith,49-431-555-0005,2400,XB\r\n"
    "Pvt,18,Private_Place,Bremen,Hans_Schulz,-Unpublished-,300,INA:pvt.example.org,IBN\r\n"
    "Hold,19,Held_BBS,Bremen,Eva_Braun,-Unpublished-,300,XA\r\n"
    "Down,20,Down_BBS,Kiel,Otto_Weber,49-431-555-0020,9600,CM,XA\r\n"
    ",21,New_Node,Kiel,Neu_Mann,49-431-555-0021,9600,XA\r\n"
    "Host,250,Net_250,Bremen,betty_baker,49-421-555-0250,9600,XX\r\n"
    ",7,Seven_Seas,Bremen,Sam_Smith,49-421-555-0007,9600,XR\r\n"
    "Zone,1,North_America,Ottawa,Tom_Jones,1-613-555-0001,9600,CM,XA\r\n"
    "Host,2,Net_2,Ottawa,,1-613-555-0002,9600\r\n"
    ",3,Third,Ottawa,Ann_Lee,1-613-555-0003,9600,XC\r\n"
    "\x1A";

// NODEDIFF.365: the old first line, then the commands.
inline const std::string kDiff365 =
    kHeader358 + "\r\n" +
    "D1\r\n"
    "A1\r\n" +
    kHeader365 + "\r\n" +
    "C9\r\n"
    "D1\r\n"
    "C3\r\n"
    "A1\r\n"
    ",21,New_Node,Kiel,Neu_Mann,49-431-555-0021,9600,XA\r\n"
    "C1\r\n"
    "D1\r\n"
    "A1\r\n"
    ",7,Seven_Seas,Bremen,Sam_Smith,49-421-555-0007,9600,XR\r\n"
    "C3\r\n"
    "\x1A";

// Day 6 of the next year, made from day 365 by NODEDIFF.006: node 1:2/4
// added at the end. Its CRC (3398) was computed as the others were.
inline const std::string kHeader006 = ";A Monday, January 6, 2025 -- Day number 006 : 3398";

inline const std::string kDiff006 =
    kHeader365 + "\r\n" +
    "D1\r\n"
    "A1\r\n" +
    kHeader006 + "\r\n" +
    "C18\r\n"
    "A1\r\n"
    ",4,Fourth,Ottawa,Joe_Doe,1-613-555-0004,9600,XA\r\n"
    "\x1A";

inline const std::string kList006 =
    kHeader006 + kList365.substr(kHeader365.size(), kList365.size() - kHeader365.size() - 1) +
    ",4,Fourth,Ottawa,Joe_Doe,1-613-555-0004,9600,XA\r\n"
    "\x1A";

}  // namespace nodelist_test
