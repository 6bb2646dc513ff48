#pragma once
// What to tell a user who may not open a port: the device and what would
// let them open it. Joining the node's group helps only when that group may
// read and write it, and never for the group root. Reads the file system
// only; any thread.

#include <sys/types.h>

#include <string>

// Whether membership of the group would let a user read and write a node of
// this group and mode.
bool GroupMayUse(gid_t group, mode_t mode);
// The group that owns the device node when joining it would help (see
// GroupMayUse); empty otherwise or when unknown.
std::string OwnerGroup(const std::string& device);
// What to do, one or two sentences; group as OwnerGroup gives it.
std::string AccessRemedy(const std::string& device, const std::string& group);
// "You have no permission to open DEVICE. " and the remedy.
std::string AccessDeniedText(const std::string& device, const std::string& group);
