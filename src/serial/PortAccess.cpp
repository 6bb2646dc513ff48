#include "PortAccess.h"

#include <grp.h>
#include <sys/stat.h>

std::string OwnerGroup(const std::string& device) {
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0) return {};
    const struct group* owner = ::getgrgid(info.st_gid);
    return owner ? owner->gr_name : std::string();
}

std::string AccessDeniedText(const std::string& device, const std::string& group) {
    std::string text = "You have no permission to open " + device + ". ";
    if (group.empty()) {
        text += "Ask for membership of the group that owns it, then log out and in again.";
    } else {
        text += "Add your user to the group \"" + group + "\" that owns it (sudo usermod -aG " +
                group + " $USER), then log out and in again.";
    }
    return text;
}
