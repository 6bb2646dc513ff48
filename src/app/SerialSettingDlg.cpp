#include "SerialSettingDlg.h"

#include <cerrno>
#include <optional>

#include "LineOptions.h"
#include "MessageBox.h"
#include "PelionSimulator.h"
#include "PortAccess.h"
#include "PortList.h"
#include "Resource.h"
#include "Serial.h"

namespace {

CString Utf16(const std::string& utf8) { return CString::FromUtf8(utf8); }

}  // namespace

CSerialOptionLists::CSerialOptionLists(std::vector<std::pair<CString, CString>> extraPorts) {
    for (int n = 1; n <= 32; ++n) {
        const CString name = CString::Format(u"COM%d", n);
        const CString path = n <= 9 ? name : CString::Format(u"\\\\.\\COM%d", n);
        m_ports.emplace_back(path, name);
    }
    for (const SerialPortInfo& port : ListSerialPorts()) {
        m_ports.emplace_back(Utf16(port.path), Utf16(port.displayName));
    }
    for (auto& extra : extraPorts) m_ports.push_back(std::move(extra));
    m_ports.emplace_back(CString(kSimulatorPath), CString(u"Simulator"));

    for (int rate : line_options::kBaudRates)
        m_baudRates.emplace_back(rate, CString::Format(u"%d", rate));
    for (int bits : line_options::kDataBits)
        m_dataBits.emplace_back(bits, CString::Format(u"%d", bits));
    for (const auto& [code, text] : line_options::kStopBits) {
        m_stopBits.emplace_back(code, Utf16(std::string(text)));
    }
    for (const auto& [code, text] : line_options::kParities) {
        m_parities.emplace_back(code, Utf16(std::string(text)));
    }
}

CString CSerialOptionLists::GetPortPath() const {
    return m_ports.at(static_cast<std::size_t>(m_nPort)).first;
}

CString AccessDeniedMessage(const std::string& device, const std::string& group) {
    return Utf16(AccessDeniedText(device, group));
}

const MessageMapEntry CSerialSettingDlg::s_messageEntries[] = {
    msgmap::OnClicked<&CSerialSettingDlg::OnClickedOpenClose>(IDC_OPEN_CLOSE),
};
const MessageMap CSerialSettingDlg::s_messageMap{&CQelDialog::s_messageMap, s_messageEntries};

CSerialSettingDlg::CSerialSettingDlg(std::vector<std::pair<CString, CString>> extraPorts)
    : CQelDialog(IDD_SERIAL_SETTING, nullptr), m_options(std::move(extraPorts)) {}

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
    FillOptionLists();
    if (m_bPortOpen) {
        RestoreSelections();
        UpdatePortControls();
    }
    return true;
}

void CSerialSettingDlg::FillOptionLists() {
    for (const auto& port : m_options.m_ports) AddComboString(IDC_PORT, port.second)->SetCurSel(0);
    for (const auto& rate : m_options.m_baudRates) {
        AddComboString(IDC_BAUD_RATE, rate.second)->SetCurSel(0);
    }
    GetDlgItemAs<CComboBox>(IDC_BAUD_RATE)->SetCurSel(6);
    for (const auto& bits : m_options.m_dataBits) {
        AddComboString(IDC_DATA_BITS, bits.second)->SetCurSel(0);
    }
    GetDlgItemAs<CComboBox>(IDC_DATA_BITS)->SetCurSel(3);
    for (const auto& stop : m_options.m_stopBits) {
        AddComboString(IDC_STOP_BITS, stop.second)->SetCurSel(0);
    }
    for (const auto& parity : m_options.m_parities) {
        AddComboString(IDC_PARITY, parity.second)->SetCurSel(0);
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
    GetDlgItem(IDC_OPEN_CLOSE)->SetWindowText(m_bPortOpen ? u"&Close" : u"&Open");
    for (int id = IDC_PORT; id <= IDC_STOP_BITS; ++id) GetDlgItem(id)->EnableWindow(!m_bPortOpen);
}

void CSerialSettingDlg::OnClickedOpenClose() {
    m_bPortChanged = true;
    if (m_bPortOpen) {
        if (m_pSerial->IsOpen()) m_pSerial->Close();
        m_bPortOpen = false;
        UpdatePortControls();
        AfxMessageBox(u"Close success!");
        return;
    }
    m_bPortOpen = OpenPort();
    UpdatePortControls();
    if (m_pSerial->IsOpen()) {
        AfxMessageBox(u"Open success!");
        EndDialog(IDOK);
    }
}

std::string CSerialSettingDlg::ResolvePortPath() {
    const CString path = m_options.GetPortPath();
    if (path != CString(CSerialOptionLists::kSimulatorPath)) return path.ToUtf8();

    // The simulated device sends at the chosen rate; a new rate needs a new
    // line, with the memory carried over.
    const int baudRate =
        m_options.m_baudRates.at(static_cast<std::size_t>(m_options.m_nBaudRate)).first;
    std::optional<CDeviceMemory> memory;
    if (m_simulator && (m_simulator->Finished() || m_simulatorBaudRate != baudRate)) {
        memory = m_simulator->Memory();
        m_simulator.reset();
    }
    if (!m_simulator) {
        SimulatorOptions options;
        options.baudRate = baudRate;
        m_simulator = std::make_unique<CPelionSimulator>(options);
        if (memory) m_simulator->SetMemory(*memory);
        if (m_simulator->Start() != 0) m_simulator.reset();
    }
    m_simulatorBaudRate = baudRate;
    return m_simulator ? m_simulator->PortPath() : std::string();
}

bool CSerialSettingDlg::OpenPort() {
    m_options.m_nPort = m_cmbPort.GetCurSel();
    m_options.m_nBaudRate = m_cmbBaudRate.GetCurSel();
    m_options.m_nDataBits = m_cmbDataBits.GetCurSel();
    m_options.m_nParity = m_cmbParity.GetCurSel();
    m_options.m_nStopBits = m_cmbStopBits.GetCurSel();

    if (m_pSerial->IsOpen()) m_pSerial->Close();

    const std::string device = ResolvePortPath();
    if (device.empty()) return false;
    const long opened = m_pSerial->Open(device, GetParent(), 0, 0, 0, 0);
    if (opened != 0) {
        if (opened == EACCES) {
            const std::string node = CSerial::DevicePath(device);
            AfxMessageBox(AccessDeniedMessage(node, OwnerGroup(node)));
        }
        return false;
    }

    auto at = [](const auto& list, int index) {
        return list.at(static_cast<std::size_t>(index)).first;
    };
    long result = m_pSerial->Setup(at(m_options.m_baudRates, m_options.m_nBaudRate),
                                   at(m_options.m_dataBits, m_options.m_nDataBits),
                                   at(m_options.m_parities, m_options.m_nParity),
                                   at(m_options.m_stopBits, m_options.m_nStopBits));
    if (result == 0) result = m_pSerial->SetMask(line_options::kEventMask);
    if (result == 0) result = m_pSerial->SetupReadTimeouts(CSerial::EReadTimeoutNonblocking);
    if (result != 0) {
        // A port that cannot take these settings is of no use open.
        m_pSerial->Close();
        return false;
    }
    return true;
}
