/*
 * Fills the port and line setting lists, matches earlier choices against them, and opens or closes
 * the link's port on a click. CSerialOptionLists holds the entries and the chosen indexes; the
 * dialog copies them into its boxes at the start and reads the selections back in OpenPort. A
 * successful open is kept through RememberOpened, and ChooseLastOpened takes it up when the dialog
 * next starts with the port closed. m_ports, m_portDescriptions and the port box share one index,
 * so they must change together.
 */
#include "SerialSettingDlg.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "LineOptions.h"
#include "MessageBox.h"
#include "PortAccess.h"
#include "Resource.h"
#include "Settings.h"
#include "ShownText.h"

namespace {

CString Utf16(const std::string& utf8) { return CString::FromUtf8(utf8); }

template <std::size_t N>
constexpr int IndexOf(const std::array<int, N>& list, int value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (list[i] == value) return static_cast<int>(i);
    }
    return -1;
}

// The lists open at 9600 baud and 8 data bits.
constexpr int kDefaultBaudRateIndex =
    IndexOf(line_options::kBaudRates, line_options::kDefaultBaudRate);
constexpr int kDefaultDataBitsIndex =
    IndexOf(line_options::kDataBits, line_options::kDefaultDataBits);
// Counted from 0: the default rate has to be the seventh entry and the default data bits the
// fourth. A default missing from its list would give -1 and stop the build here.
static_assert(kDefaultBaudRateIndex == 6 && kDefaultDataBitsIndex == 3);

// QT_TRANSLATE_NOOP only marks the words for translation; tr() looks them up in OnInitDialog.
constexpr std::pair<int, const char*> kListNames[] = {
    {IDC_PORT, QT_TRANSLATE_NOOP("CSerialSettingDlg", "COM")},
    {IDC_BAUD_RATE, QT_TRANSLATE_NOOP("CSerialSettingDlg", "Baudrate")},
    {IDC_DATA_BITS, QT_TRANSLATE_NOOP("CSerialSettingDlg", "DataBits")},
    {IDC_PARITY, QT_TRANSLATE_NOOP("CSerialSettingDlg", "Parity")},
    {IDC_STOP_BITS, QT_TRANSLATE_NOOP("CSerialSettingDlg", "StopBits")},
};

}  // namespace

CSerialOptionLists::CSerialOptionLists(std::vector<std::pair<CString, CString>> extraPorts)
    : m_extraPorts(std::move(extraPorts)) {
    RefreshPorts(false);

    for (int rate : line_options::kBaudRates)
        m_baudRates.emplace_back(rate, CString::Format(u"%d", rate));
    for (int bits : line_options::kDataBits)
        m_dataBits.emplace_back(bits, CString::Format(u"%d", bits));
    // The code travels with the text because OpenPort and the settings file use the code, while
    // the text depends on the language.
    for (const auto& [code, text] : line_options::kStopBits) {
        m_stopBits.emplace_back(code, FromQString(ShownText(std::string(text))));
    }
    for (const auto& [code, text] : line_options::kParities) {
        m_parities.emplace_back(code, FromQString(ShownText(std::string(text))));
    }
}

// Rebuilds both port lists, then looks up the earlier choice again, since an index may mean
// another port once adapters have come or gone. An index outside the list, such as -1, leaves
// nothing to look up and the choice becomes entry 0.
void CSerialOptionLists::RefreshPorts(bool chosenIsOpen) {
    std::optional<std::pair<CString, CString>> chosen;
    if (m_nPort >= 0 && static_cast<std::size_t>(m_nPort) < m_ports.size()) {
        chosen = m_ports[static_cast<std::size_t>(m_nPort)];
    }
    m_ports.clear();
    m_portDescriptions.clear();
    // These entries come first, so COMn sits at index n - 1. They start with the text for a
    // missing port, which the loop over the listed ports replaces where a node turns up.
    for (int n = 1; n <= port_names::kComPorts; ++n) {
        m_ports.emplace_back(Utf16(port_names::ComPath(n)), Utf16(port_names::ComName(n)));
        m_portDescriptions.push_back(FromQString(
            QCoreApplication::translate("CSerialSettingDlg", "no serial port found at %1")
                .arg(QString::fromStdString(port_names::DevicePath(port_names::ComName(n))))));
    }
    // The node under the roots that COMn stands for, for n = 1..32.
    const auto comNumber = [&](const std::string& node) {
        // COM numbers start at 1 and ttyS numbers at 0: under "/dev", /dev/ttyS4 gives 5, while
        // /dev/ttyUSB0 matches nothing and gives 0.
        for (int n = 1; n <= port_names::kComPorts; ++n) {
            if (std::filesystem::path(node) ==
                std::filesystem::path(m_devRoot) / ("ttyS" + std::to_string(n - 1)))
                return n;
        }
        return 0;
    };
    std::size_t simulator = 0;
    for (const port_names::SPort& port : port_names::ListPorts(m_sysRoot, m_devRoot)) {
        // The extra and typed ports are added when the simulator's turn comes, before its own
        // entry is pushed, which puts them just ahead of it.
        if (port_names::IsSimulator(port.name)) {
            for (const auto& extra : m_extraPorts) {
                m_ports.push_back(extra);
                m_portDescriptions.push_back(extra.first);
            }
            for (const CString& typed : m_typedPorts) {
                m_ports.emplace_back(typed, typed);
                m_portDescriptions.push_back(FromQString(QCoreApplication::translate(
                    "CSerialSettingDlg", "a device server's port, typed in")));
            }
            simulator = m_ports.size();
        }
        // A port at a COM node rewrites that entry's description and is not added again:
        // /dev/ttyS2 is COM3, at index 2.
        if (const int n = port.found ? comNumber(port.node) : 0; n > 0) {
            m_portDescriptions[static_cast<std::size_t>(n - 1)] = FromQString(
                QCoreApplication::translate("CSerialSettingDlg", "%1, %2")
                    .arg(QString::fromStdString(port.node), ShownText(port.description)));
            continue;
        }
        // A port of this machine is opened by its node, the others by name.
        m_ports.emplace_back(Utf16(port.found ? port.node : port.name), Utf16(port.label));
        m_portDescriptions.push_back(FromQString(ShownText(port.description)));
    }

    m_nPort = 0;
    if (!chosen) return;
    const auto at = [&](auto same) {
        const auto found = std::find_if(m_ports.begin(), m_ports.end(), same);
        return found == m_ports.end() ? -1 : static_cast<int>(found - m_ports.begin());
    };
    // Path and name together are tried first, then the name alone, for an adapter that moved, say,
    // from /dev/ttyUSB0 to /dev/ttyUSB1. Starting with the name alone could pick a different entry
    // of the same name.
    int index = at([&](const auto& port) { return port == *chosen; });
    if (index < 0) index = at([&](const auto& port) { return port.second == chosen->second; });
    // An open port that has left the list is put back ahead of the simulator entry, in both lists
    // at the same place to keep them in step. One that is not open ends at entry 0, through
    // max(-1, 0).
    if (index < 0 && chosenIsOpen) {
        m_ports.insert(m_ports.begin() + static_cast<std::ptrdiff_t>(simulator), *chosen);
        m_portDescriptions.insert(
            m_portDescriptions.begin() + static_cast<std::ptrdiff_t>(simulator),
            FromQString(
                QCoreApplication::translate("CSerialSettingDlg", "open, and no longer found")));
        index = static_cast<int>(simulator);
    }
    m_nPort = std::max(index, 0);
}

void CSerialOptionLists::ChooseTyped(const CString& name) {
    // A listed port typed by its name is that entry.
    for (std::size_t i = 0; i < m_ports.size(); ++i) {
        if (m_ports[i].second == name) {
            m_nPort = static_cast<int>(i);
            return;
        }
    }
    if (std::find(m_typedPorts.begin(), m_typedPorts.end(), name) == m_typedPorts.end()) {
        m_typedPorts.push_back(name);
    }
    // With -1, RefreshPorts carries no earlier choice over; the loop below then finds the typed
    // entry, whose path is the name itself.
    m_nPort = -1;
    RefreshPorts(false);
    for (std::size_t i = 0; i < m_ports.size(); ++i) {
        if (m_ports[i].first == name) m_nPort = static_cast<int>(i);
    }
}

// Starts from the defaults and replaces what the settings file can supply. A kept value that its
// list lacks leaves the default index as it is.
void CSerialOptionLists::ChooseLastOpened() {
    m_nPort = 0;
    m_nBaudRate = kDefaultBaudRateIndex;
    m_nDataBits = kDefaultDataBitsIndex;
    m_nParity = 0;
    m_nStopBits = 0;
    const std::optional<SLastPort> last = ReadLastPort();
    if (!last) return;
    const auto valueAt = [](const auto& list, int value, int& index) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].first == value) index = static_cast<int>(i);
        }
    };
    valueAt(m_baudRates, last->baudRate, m_nBaudRate);
    valueAt(m_dataBits, last->dataBits, m_nDataBits);
    valueAt(m_parities, last->parity, m_nParity);
    valueAt(m_stopBits, last->stopBits, m_nStopBits);
    // A device server's port is listed again as typed; whether it answers
    // shows only when it is opened.
    const bool network = port_names::IsNetwork(last->path.ToUtf8());
    // Typed names live in memory and are gone after a restart, so a kept network port must be
    // listed again before the search below can find it.
    if (network &&
        std::find(m_typedPorts.begin(), m_typedPorts.end(), last->path) == m_typedPorts.end()) {
        m_typedPorts.push_back(last->path);
        RefreshPorts(false);
        m_nPort = 0;
    }
    // An adapter's node may change from one plugging to the next; its name stays.
    for (const bool byPath : {true, false}) {
        for (std::size_t i = 0; i < m_ports.size(); ++i) {
            const auto& [path, name] = m_ports[i];
            if (name != last->name || (byPath && path != last->path)) continue;
            // The first match ends the search even when its node is absent, and the choice then
            // stays at entry 0. A device server's port has no node here, so Present is not asked.
            if (network || port_names::Present(path.ToUtf8())) m_nPort = static_cast<int>(i);
            return;
        }
    }
}

// m_nPort must point at an entry by now: the cast turns -1 into a huge index and at() throws.
// OpenPort therefore calls ChooseTyped first for a typed name.
void CSerialOptionLists::RememberOpened() const {
    const auto at = [](const auto& list, int index) {
        return list.at(static_cast<std::size_t>(index)).first;
    };
    SLastPort last;
    last.path = m_ports.at(static_cast<std::size_t>(m_nPort)).first;
    last.name = m_ports.at(static_cast<std::size_t>(m_nPort)).second;
    last.baudRate = at(m_baudRates, m_nBaudRate);
    last.dataBits = at(m_dataBits, m_nDataBits);
    last.parity = at(m_parities, m_nParity);
    last.stopBits = at(m_stopBits, m_nStopBits);
    WriteLastPort(last);
}

CString CSerialOptionLists::GetPortPath() const {
    return m_ports.at(static_cast<std::size_t>(m_nPort)).first;
}

CString AccessDeniedMessage(const std::string& device, const std::string& group) {
    return FromQString(ShownText(AccessDeniedText(device, group)));
}

const MessageMapEntry CSerialSettingDlg::s_messageEntries[] = {
    msgmap::OnClicked<&CSerialSettingDlg::OnClickedOpenClose>(IDC_OPEN_CLOSE),
};
const MessageMap CSerialSettingDlg::s_messageMap{&CQelDialog::s_messageMap, s_messageEntries};

CSerialSettingDlg::CSerialSettingDlg(CDeviceLink& link,
                                     std::vector<std::pair<CString, CString>> extraPorts)
    : CQelDialog(IDD_SERIAL_SETTING, nullptr), m_link(link), m_options(std::move(extraPorts)) {
    auto builtIn = std::make_unique<CBuiltInSimulator>();
    // Taken before the move, which leaves builtIn null. The link owns the simulator from the next
    // line on.
    m_simulator = builtIn.get();
    m_link.SetBuiltInDevice(std::move(builtIn));
}

int CSerialSettingDlg::BaudRate() const {
    return m_options.m_baudRates.at(static_cast<std::size_t>(m_options.m_nBaudRate)).first;
}

// Does not look for ports itself; the new roots count from the next RefreshPorts, such as the one
// in OnInitDialog.
void CSerialSettingDlg::LookForPortsUnder(std::string sysRoot, std::string devRoot) {
    m_options.m_sysRoot = std::move(sysRoot);
    m_options.m_devRoot = std::move(devRoot);
}

CSerialSettingDlg::~CSerialSettingDlg() = default;

void CSerialSettingDlg::DoDataExchange(CDataExchange* pDX) {
    CQelDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PORT, m_cmbPort);
    DDX_Control(pDX, IDC_BAUD_RATE, m_cmbBaudRate);
    DDX_Control(pDX, IDC_DATA_BITS, m_cmbDataBits);
    DDX_Control(pDX, IDC_PARITY, m_cmbParity);
    DDX_Control(pDX, IDC_STOP_BITS, m_cmbStopBits);
}

bool CSerialSettingDlg::OnInitDialog() {
    CQelDialog::OnInitDialog();
    // Asked first, as the steps below depend on it. While the port is open, the selections made
    // for it stay; when it is closed, the settings file decides.
    m_bPortOpen = m_link.IsOpen();
    // Each list has its label, but all five labels come before the lists.
    for (const auto& [id, name] : kListNames) SetControlName(id, FromQString(tr(name)));
    m_options.RefreshPorts(m_bPortOpen);
    if (!m_bPortOpen) m_options.ChooseLastOpened();
    FillOptionLists();
    RestoreSelections();
    if (m_bPortOpen) UpdatePortControls();
    return true;
}

void CSerialSettingDlg::FillOptionLists() {
    for (const auto& port : m_options.m_ports) AddComboString(IDC_PORT, port.second)->SetCurSel(0);
    DescribePorts();
    for (const auto& rate : m_options.m_baudRates) {
        AddComboString(IDC_BAUD_RATE, rate.second)->SetCurSel(0);
    }
    GetDlgItemAs<CComboBox>(IDC_BAUD_RATE)->SetCurSel(kDefaultBaudRateIndex);
    for (const auto& bits : m_options.m_dataBits) {
        AddComboString(IDC_DATA_BITS, bits.second)->SetCurSel(0);
    }
    GetDlgItemAs<CComboBox>(IDC_DATA_BITS)->SetCurSel(kDefaultDataBitsIndex);
    for (const auto& stop : m_options.m_stopBits) {
        AddComboString(IDC_STOP_BITS, stop.second)->SetCurSel(0);
    }
    for (const auto& parity : m_options.m_parities) {
        AddComboString(IDC_PARITY, parity.second)->SetCurSel(0);
    }
}

// Descriptions go in by index, so the box must already be filled from m_ports in order, and
// refilling it means calling this again.
void CSerialSettingDlg::DescribePorts() {
    for (std::size_t i = 0; i < m_options.m_portDescriptions.size(); ++i) {
        m_cmbPort.SetItemDescription(static_cast<int>(i), m_options.m_portDescriptions[i]);
    }
}

void CSerialSettingDlg::RestoreSelections() {
    GetDlgItemAs<CComboBox>(IDC_PORT)->SetCurSel(m_options.m_nPort);
    GetDlgItemAs<CComboBox>(IDC_BAUD_RATE)->SetCurSel(m_options.m_nBaudRate);
    GetDlgItemAs<CComboBox>(IDC_DATA_BITS)->SetCurSel(m_options.m_nDataBits);
    GetDlgItemAs<CComboBox>(IDC_PARITY)->SetCurSel(m_options.m_nParity);
    GetDlgItemAs<CComboBox>(IDC_STOP_BITS)->SetCurSel(m_options.m_nStopBits);
}

void CSerialSettingDlg::UpdatePortControls() {
    GetDlgItem(IDC_OPEN_CLOSE)
        ->SetWindowText(FromQString(m_bPortOpen ? tr("&Close") : tr("&Open")));
    // Counts on the ids from IDC_PORT to IDC_STOP_BITS being consecutive with a control behind
    // each. Locking the lists keeps them showing the settings of the open port.
    for (int id = IDC_PORT; id <= IDC_STOP_BITS; ++id) GetDlgItem(id)->EnableWindow(!m_bPortOpen);
}

void CSerialSettingDlg::OnClickedOpenClose() {
    if (m_bPortOpen) {
        // Closing leaves the dialog up with its lists unlocked, so another port can be chosen; a
        // successful open ends it with IDOK.
        m_link.ClosePort();
        m_bPortOpen = false;
        UpdatePortControls();
        AfxMessageBox(FromQString(tr("Close success!")));
        return;
    }
    m_bPortOpen = OpenPort();
    UpdatePortControls();
    if (m_link.IsOpen()) {
        AfxMessageBox(FromQString(tr("Open success!")));
        EndDialog(IDOK);
    }
}

// The selections are stored before the attempt, so Options() and BaudRate() report this attempt
// even when it fails.
bool CSerialSettingDlg::OpenPort() {
    m_options.m_nPort = m_cmbPort.GetCurSel();
    m_options.m_nBaudRate = m_cmbBaudRate.GetCurSel();
    m_options.m_nDataBits = m_cmbDataBits.GetCurSel();
    m_options.m_nParity = m_cmbParity.GetCurSel();
    m_options.m_nStopBits = m_cmbStopBits.GetCurSel();

    auto at = [](const auto& list, int index) {
        return list.at(static_cast<std::size_t>(index)).first;
    };
    SLineSettings line;
    line.baudRate = at(m_options.m_baudRates, m_options.m_nBaudRate);
    line.dataBits = at(m_options.m_dataBits, m_options.m_nDataBits);
    line.parity = at(m_options.m_parities, m_options.m_nParity);
    line.stopBits = at(m_options.m_stopBits, m_options.m_nStopBits);
    // A name typed into the box rather than chosen from the list.
    const CString shown = m_cmbPort.GetEditText();
    // An entry may still be selected after its text was edited, so the text is compared too. The
    // index test comes first because at() would throw on -1.
    const bool typed =
        m_options.m_nPort < 0 ||
        shown != m_options.m_ports.at(static_cast<std::size_t>(m_options.m_nPort)).second;
    const std::string name = typed ? shown.ToUtf8() : m_options.GetPortPath().ToUtf8();
    // The window names the port as its list shows it.
    const CString listed =
        typed ? shown : m_options.m_ports.at(static_cast<std::size_t>(m_options.m_nPort)).second;
    const SPortOpen opened = m_link.Open(name, line, listed.ToUtf8());
    if (!opened.Opened()) {
        AfxMessageBox(FromQString(ShownText(opened.reason)));
        return false;
    }
    // A typed name joins the list only once it has opened. ChooseTyped may relist the ports, so
    // the box is emptied, refilled and given the new index, which RememberOpened needs as well.
    if (typed) {
        m_options.ChooseTyped(shown);
        m_cmbPort.ResetContent();
        for (const auto& port : m_options.m_ports) m_cmbPort.AddString(port.second);
        DescribePorts();
        m_cmbPort.SetCurSel(m_options.m_nPort);
    }
    m_options.RememberOpened();
    return true;
}
