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
    ASSERT_TRUE(View().PortOpen());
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

    // One guest more, and Upload Changes Only sends its frame alone.
    auto* entry = qobject_cast<QLineEdit*>(Control(*m_dlg, IDC_GUEST_NUMBER));
    entry->setFocus();
    QTest::keyClicks(entry, "5550777");
    Click(IDC_ADD_GUEST);
    const std::size_t frames = m_device.Frames().size();
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Upload Changes Only"));
    ASSERT_TRUE(WaitFor([&] {
        return m_boxes.Texts().size() == 3 && Control(*m_dlg, IDC_UPLOAD)->isEnabled();
    })) << testing::PrintToString(m_boxes.Texts());
    EXPECT_EQ(m_boxes.Texts()[2],
              "Changes only: sent 1 of the 69 frames; the device held the others already.");
    ASSERT_TRUE(m_device.WaitForFrames(frames + 1, std::chrono::milliseconds(kWaitMs)));
    EXPECT_EQ(m_device.Frames().size(), frames + 1);
    m_boxes.Clear();

    Click(IDC_LEARN);
    ASSERT_TRUE(WaitFor([&] { return Text(*m_dlg, IDC_LEARN) == "Learn"; }));
    EXPECT_EQ(m_boxes.Texts(), Texts{"RF_Learned OK!"});
    m_boxes.Clear();

    // Closed and opened again from the list, where the name now stands.
    ClosePort();
    OpenPort(QString::fromStdString(name), "115200");
    EXPECT_TRUE(View().PortOpen());
}

TEST_F(WindowNetworkTest, AConnectionThatDropsDuringAnUploadIsALostPortToldAsSuch) {
    const std::string name = m_server->Line(0).Name();
    TypePort(name);
    ASSERT_EQ(m_boxes.Texts(), Texts{"Open success!"});
    m_boxes.Clear();
    // The upload waits in its ninth pause while the server goes.
    Signal resume;
    m_pauses.Stretch(8, [&] {
        EXPECT_TRUE(resume.Wait(std::chrono::milliseconds{kWaitMs}));
        return std::chrono::nanoseconds{0};
    });
    ShowRecord(ReferenceRecord(u"13579"));
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitFor([&] { return m_pauses.Nominal().size() > 8; }));
    // The review of a screen nobody filled came first.
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_boxes.Texts()[0].rfind("UpLoad will send 69 of the 69 frames", 0), 0u);
    m_boxes.Clear();
    m_server->Stop();
    resume.Raise();
    const std::string place = name.substr(std::string("rfc2217://").size());
    ExpectDisconnected("The server " + place + " closed the connection after ");
    EXPECT_LT(m_device.Frames().size(), 69u);
}

TEST_F(WindowNetworkTest, ANameThatReachesNoServerSaysSoAndLeavesThePortClosed) {
    const std::string closed = "127.0.0.1:" + std::to_string(CSer2net::FreePort());
    TypePort("tcp://" + closed);
    EXPECT_EQ(m_boxes.Texts(),
              Texts{"The server " + closed + " refused the connection: nothing listens there."});
    EXPECT_FALSE(View().PortOpen());
}

}  // namespace
