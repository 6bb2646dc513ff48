// The window on a port of a real ser2net on the loopback, its name typed
// into the Serial Setting dialog's port box: download and upload as on a
// local port, the name offered again once it opened, and a name that does
// not reach a server said in one box.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

#include "DeviceImages.h"
#include "ExchangeFixture.h"
#include "Occurrences.h"
#include "ReferenceRecord.h"
#include "Resource.h"
#include "ScratchFolder.h"
#include "Ser2net.h"

namespace {

using Texts = std::vector<std::string>;

class WindowNetworkTest : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        m_server = std::make_unique<CSer2net>(
            m_scratch.Path().string(),
            std::vector<CSer2net::SLine>{{m_device.PortPath(), CSer2net::EKind::ERfc2217}});
        ASSERT_TRUE(m_server->Start());
    }
    void TearDown() override {
        ExchangeTest::TearDown();
        m_server.reset();
    }

    // Through "Option": types the name into the port box and clicks "Open".
    void TypePort(const std::string& name) {
        CSerialSettingDlg& settings = View().SerialSetting();
        WhenModal(
            [&](QWidget* dialog) {
                auto* combo = qobject_cast<QComboBox*>(Control(settings, IDC_PORT));
                ASSERT_TRUE(combo->isEditable());
                auto* baud = qobject_cast<QComboBox*>(Control(settings, IDC_BAUD_RATE));
                baud->setCurrentIndex(baud->findText("115200"));
                combo->lineEdit()->selectAll();
                QTest::keyClicks(combo->lineEdit(), QString::fromStdString(name));
                QTest::mouseClick(Control(settings, IDC_OPEN_CLOSE), Qt::LeftButton);
                // A failed open leaves the dialog up.
                if (dialog->isVisible()) QTest::keyClick(dialog, Qt::Key_Escape);
            },
            m_dlg->GetWidget());
        Click(IDC_OPTION);
    }

    ScratchFolder m_scratch;
    std::unique_ptr<CSer2net> m_server;
};

TEST_F(WindowNetworkTest, ATypedNameDownloadsUploadsAndIsOfferedAgain) {
    const std::string name = m_server->Line(0).Name();
    m_device.SetMemory(KnownImage());
    TypePort(name);
    ASSERT_EQ(m_boxes.Texts(), Texts{"Open success!"});
    ASSERT_TRUE(View().Serial().IsOpen());
    m_boxes.Clear();

    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(WaitFor([&] { return ReadScreen() == KnownScreen(); }))
        << testing::PrintToString(ReadScreen());
    ASSERT_TRUE(WaitFor([&] { return Control(*m_dlg, IDC_DOWNLOAD)->isEnabled(); }));
    EXPECT_EQ(m_boxes.Texts(), Texts{"Complete receiver"});
    EXPECT_EQ(m_device.Received(), "#GPRS2#");
    m_boxes.Clear();

    ShowRecord(ReferenceRecord(u"13579"));
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitForUploadEnd());
    EXPECT_EQ(m_boxes.Texts(), Texts{"Complete set"});
    EXPECT_EQ(Occurrences(m_device.Received(), "#GPRS1#"), 69u);
    EXPECT_EQ(m_device.Memory().Dump(), AfterUpload(CompactedReferenceRecord(u"13579")).Dump());
    m_boxes.Clear();

    // Closed and opened again from the list, where the name now stands.
    ClosePort();
    OpenPort(QString::fromStdString(name), "115200");
    EXPECT_TRUE(View().Serial().IsOpen());
}

TEST_F(WindowNetworkTest, ANameThatReachesNoServerSaysSoAndLeavesThePortClosed) {
    const std::string closed = "127.0.0.1:" + std::to_string(CSer2net::FreePort());
    TypePort("tcp://" + closed);
    EXPECT_EQ(m_boxes.Texts(),
              Texts{"The server " + closed + " refused the connection: nothing listens there."});
    EXPECT_FALSE(View().Serial().IsOpen());
}

}  // namespace
