#pragma once
// The "Serial Setting" dialog: picks the port and the line settings and has
// the main window's device link open or close its port.
// Thread contract: user-interface thread.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BuiltInSimulator.h"
#include "CString.h"
#include "DeviceLink.h"
#include "PortDriver.h"
#include "QelDialog.h"

// The five option lists and the selections of the last open attempt
// (written by OpenPort before anything reads them). The ports are listed
// afresh each time the dialog opens, as adapters come and go.
class CSerialOptionLists {
public:
    // extraPorts go after the ports found on this machine and before the
    // simulator entry: (device path, display name).
    explicit CSerialOptionLists(std::vector<std::pair<CString, CString>> extraPorts = {});

    CString GetPortPath() const;
    // Keeps a typed name that opened and chooses it.
    void ChooseTyped(const CString& name);

    // COM1..COM32, the ports found under the roots, the extra ones,
    // "Simulator", then each running torvane-sim. A port found at a COM
    // name's node is that COM entry, not one of its own. The chosen port stays
    // chosen where it is still listed, by its by-id name when its node
    // changed; one that vanished is kept while open (so the window still
    // names it), else the choice goes back to the first entry.
    void RefreshPorts(bool chosenIsOpen);
    // Chooses the entry of the last successful Open (kept in the settings
    // file) when it is listed and there now, else the first; and its line
    // settings.
    void ChooseLastOpened();
    // Keeps the chosen entries as the last successful Open.
    void RememberOpened() const;

    // Where ports are looked for; tests point them at made-up trees.
    std::string m_sysRoot = "/sys";
    std::string m_devRoot = "/dev";

    std::vector<std::pair<CString, CString>> m_ports;  // (device path, display name)
    // What each port is, beside m_ports.
    std::vector<CString> m_portDescriptions;
    std::vector<std::pair<int, CString>> m_baudRates;
    std::vector<std::pair<int, CString>> m_dataBits;
    std::vector<std::pair<int, CString>> m_parities;
    std::vector<std::pair<int, CString>> m_stopBits;
    // Names typed into the port box that opened (device servers' ports),
    // offered again after the ports found, for as long as the window runs.
    std::vector<CString> m_typedPorts;
    int m_nPort = 0;
    int m_nBaudRate = 0;
    int m_nDataBits = 0;
    int m_nStopBits = 0;
    int m_nParity = 0;

private:
    std::vector<std::pair<CString, CString>> m_extraPorts;
};

// The sentence shown when the user may not open a device: names it and the
// group that owns it. group may be empty when unknown.
CString AccessDeniedMessage(const std::string& device, const std::string& group);

class CSerialSettingDlg : public CQelDialog {
    Q_DECLARE_TR_FUNCTIONS(CSerialSettingDlg)

public:
    // link: whose port the dialog opens and closes; it is given the built-in
    // simulator, which lives as long as the link so its memory is kept.
    explicit CSerialSettingDlg(CDeviceLink& link,
                               std::vector<std::pair<CString, CString>> extraPorts = {});
    ~CSerialSettingDlg() override;

    // Whether the port was open when the last run ended.
    bool PortOpen() const { return m_bPortOpen; }
    // The rate of the line settings last chosen for an open.
    int BaudRate() const;
    // The lists and the choices of the last open attempt.
    const CSerialOptionLists& Options() const { return m_options; }
    // Where ports are looked for; tests point them at made-up trees.
    void LookForPortsUnder(std::string sysRoot, std::string devRoot);

    // The built-in simulator, once the "Simulator" entry has been opened.
    CPelionSimulator* Simulator() const { return m_simulator->Simulator(); }

    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const override { return &s_messageMap; }
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

protected:
    void OnClickedOpenClose();
    void FillOptionLists();
    // Each entry of the port box says what it is.
    void DescribePorts();
    void RestoreSelections();
    void UpdatePortControls();
    bool OpenPort();

private:
    CDeviceLink& m_link;
    bool m_bPortOpen = false;
    CSerialOptionLists m_options;
    CComboBox m_cmbPort;
    CComboBox m_cmbBaudRate;
    CComboBox m_cmbDataBits;
    CComboBox m_cmbParity;
    CComboBox m_cmbStopBits;
    // The link's driver owns it; this is how the dialog looks at it.
    CBuiltInSimulator* m_simulator = nullptr;

    static const MessageMapEntry s_messageEntries[];
};
