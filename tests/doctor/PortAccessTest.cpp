// The no-permission remedy the window, torvane-cli and doctor share: a group
// to join only when that group may read and write the port.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "PortAccess.h"
#include "ScratchFolder.h"

namespace {

TEST(PortAccess, TheGroupRemedyFitsOnlyAGroupThatMayReadAndWrite) {
    struct Row {
        gid_t group;
        mode_t mode;
        bool fits;
    };
    const Row rows[] = {
        {20, 0660, true},  {20, 0670, true},  {20, 0600, false},
        {20, 0640, false}, {20, 0620, false}, {0, 0660, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.group) + " " + std::to_string(row.mode));
        EXPECT_EQ(GroupMayUse(row.group, row.mode), row.fits);
    }

    EXPECT_EQ(AccessDeniedText("/dev/ttyUSB0", "dialout"),
              "You have no permission to open /dev/ttyUSB0. Add your user to the group \"dialout\" "
              "that owns it (sudo usermod -aG dialout $USER), then log out and in again.");
    const std::string noGroup = AccessDeniedText("/dev/ttyUSB0", "");
    EXPECT_EQ(noGroup.find("usermod"), std::string::npos) << noGroup;
    EXPECT_NE(noGroup.find("sudo chmod 0660 /dev/ttyUSB0"), std::string::npos) << noGroup;
}

TEST(PortAccess, OwnerGroupIsEmptyForANodeOnlyItsOwnerMayUse) {
    ScratchFolder scratch;
    const std::string node = scratch.File("ttyUSB0", "");
    // root:root 0600 as udev leaves an unknown adapter, or the test's own
    // user and group.
    ASSERT_EQ(::chmod(node.c_str(), 0600), 0);
    EXPECT_EQ(OwnerGroup(node), "");
    if (::getegid() != 0) {
        ASSERT_EQ(::chmod(node.c_str(), 0660), 0);
        EXPECT_NE(OwnerGroup(node), "");
    } else {
        ASSERT_EQ(::chmod(node.c_str(), 0660), 0);
        EXPECT_EQ(OwnerGroup(node), "") << "never the group root";
    }
    EXPECT_EQ(OwnerGroup(scratch / "absent"), "");
}

}  // namespace
