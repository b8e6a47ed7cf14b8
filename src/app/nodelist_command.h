// The nodelist on the command line: `varo nodelist --apply NODEDIFF.nnn`
// and `varo nodelist --userlist FILE [--layout ulc|goldnode]` on the
// nodelist the user-list path names, the searches of `varo lookup` in it
// (--address, --sysop, --system, --place: a part of the field, letters in
// any case), and the check of a request's target before `varo request`
// writes it.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/command_line.h"
#include "fido/node_address.h"
#include "nodelist/nodelist_index.h"
#include "nodelist/packed_list.h"
#include "settings/config.h"
#include "userlist/userlist_index.h"

namespace app {

// What is wrong with the words of `varo nodelist`; empty when nothing is.
std::string nodelistWordsError(const ParsedCommand& parsed);
// Runs `varo nodelist`, its words checked: prints the path written. A
// packed nodelist, or a packed diff to apply, is unpacked with `unpack`.
int runNodelistCommand(const settings::Config& config, const ParsedCommand& parsed,
                       const nodelist::Unpacker& unpack, std::ostream& out, std::ostream& err);

// The line of the sysop at `address` as FIDOUSER.LST writes it (trimmed);
// none when the node is not listed or names no sysop.
std::optional<std::string> nodelistLineAt(const nodelist::NodelistIndex& index,
                                          const fido::NodeAddress& address);

// Whether `varo lookup` was given a search of a field; what is wrong with
// its words, empty when nothing is.
bool isNodelistSearch(const ParsedCommand& parsed);
std::string lookupWordsError(const ParsedCommand& parsed);
// Prints the nodes whose field holds the text, one a line: address, system
// name, place, sysop and flags, separated by tabs.
int searchNodelist(const userlist::UserList& users, const ParsedCommand& parsed, std::ostream& out,
                   std::ostream& err);

// Before a request is written: when the nodelist says the node takes no
// requests, the warning; kExitRefused unless `force`.
int checkNodelistTarget(const userlist::UserList& users, const fido::NodeAddress& target,
                        bool force, std::ostream& err);

}  // namespace app
