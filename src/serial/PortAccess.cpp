/*
 * Works out which group, if any, would let a user open a device node, and words the advice.
 * OwnerGroup yields a name only when GroupMayUse agrees; AccessRemedy takes an empty name to mean
 * that joining a group will not help.
 */
#include "PortAccess.h"

#include <grp.h>
#include <sys/stat.h>

bool GroupMayUse(gid_t group, mode_t mode) {
    // Root's group opens far more than a port; nobody should join it for one.
    return group != 0 && (mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
}

std::string OwnerGroup(const std::string& device) {
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0 || !GroupMayUse(info.st_gid, info.st_mode)) return {};
    const struct group* owner = ::getgrgid(info.st_gid);
    // A group number without an entry in the group database also ends as "unknown".
    return owner ? owner->gr_name : std::string();
}

std::string AccessRemedy(const std::string& device, const std::string& group) {
    if (!group.empty()) {
        return "Add your user to the group \"" + group + "\" that owns it (sudo usermod -aG " +
               group + " $USER), then log out and in again.";
    }
    return "No group of users may read and write it, so joining a group does not help: an "
           "administrator can give it to the group dialout (sudo chgrp dialout " +
           device + " && sudo chmod 0660 " + device +
           "; a udev rule with GROUP=\"dialout\", MODE=\"0660\" keeps that after a replug), "
           "then add your user to that group.";
}

std::string AccessDeniedText(const std::string& device, const std::string& group) {
    return "You have no permission to open " + device + ". " + AccessRemedy(device, group);
}
