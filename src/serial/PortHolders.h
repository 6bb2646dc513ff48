#pragma once
// Who else has a port: the processes that lock it, and the processes that
// hold it open. A process that holds a pseudo-terminal's other end (its
// /dev/ptmx descriptor serves this terminal's index) is the line's far side,
// a simulator or a bridge, not a rival, and is never counted; nor are this
// process and the processes that started it.
//
// Each call reads /proc afresh: every process's descriptors, so it is kept
// for the moments its answer can change what happens (an open that failed,
// the doctor, a device that does not answer), not for every open. Plain
// functions; any thread.

#include <string>
#include <vector>

// A process that has a port open.
struct SPortHolder {
    int pid = 0;
    std::string program;
};

// "minicom (process 4242)"; several joined with ", "; none: "another program".
std::string HolderText(const SPortHolder& holder);
std::string HoldersText(const std::vector<SPortHolder>& holders);

// Processes that hold a lock on the node, from /proc/locks; this one too.
std::vector<SPortHolder> LockHolders(const std::string& node);

// Processes that hold the node open, from /proc/<pid>/fd of the tree at root
// (as far as this user may look), less self, its ancestors and the
// terminal's other end. node is a path of that tree's machine.
std::vector<SPortHolder> PortOpeners(const std::string& node, const std::string& root = "/",
                                     int self = 0);

// Every process of the tree at root, with its program name.
std::vector<SPortHolder> Processes(const std::string& root = "/");
