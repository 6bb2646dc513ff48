#pragma once
// Numbers of the dialog templates, strings, icon and controls. The control
// numbers identify fields and buttons everywhere in the program.

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_STATIC = -1;

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_PELION_DIALOG = 102;
inline constexpr int IDD_SERIAL_SETTING = 130;
inline constexpr int IDR_MAINFRAME = 133;
inline constexpr int IDD_RESTORE_BACKUP = 136;

// System menu command of the About item; the low four bits are the system's.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
// The window menu's file, guest list and backup commands.
inline constexpr unsigned IDM_OPEN_SETTINGS = 0x0020;
inline constexpr unsigned IDM_SAVE_SETTINGS = 0x0030;
inline constexpr unsigned IDM_IMPORT_GUESTS = 0x0040;
inline constexpr unsigned IDM_EXPORT_GUESTS = 0x0050;
inline constexpr unsigned IDM_UPLOAD_CHANGES = 0x0060;
inline constexpr unsigned IDM_SHOW_BACKUPS = 0x0070;
inline constexpr unsigned IDM_COMPARE_DEVICE = 0x0080;
inline constexpr unsigned IDM_FORGET_NAMES = 0x0090;
inline constexpr unsigned IDM_RESTORE_BACKUP = 0x00A0;
// The Language entries, one for each language, 0x10 apart.
inline constexpr unsigned IDM_LANGUAGE_FIRST = 0x0100;

// About box (template 100): the version line, which the box fills in.
inline constexpr int IDC_VERSION = 1001;

// Main dialog (template 102).
inline constexpr int IDC_ADMIN_NUMBER = 1017;
inline constexpr int IDC_PASSWORD = 1018;
inline constexpr int IDC_RELAY_TIME = 1019;
inline constexpr int IDC_OPTION = 1044;
inline constexpr int IDC_DOWNLOAD = 1046;
inline constexpr int IDC_UPLOAD = 1047;
inline constexpr int IDC_LEARN = 1072;
inline constexpr int IDC_SSM = 1073;
inline constexpr int IDC_RELAY_MSG = 1074;
inline constexpr int IDC_GUEST_LIST = 1075;
inline constexpr int IDC_SELECT_ALL = 1078;
inline constexpr int IDC_SELECT_NULL = 1079;
inline constexpr int IDC_DELETE_GUESTS = 1080;
inline constexpr int IDC_GUEST_OK = 1081;
inline constexpr int IDC_ADD_GUEST = 1082;
inline constexpr int IDC_GUEST_NUMBER = 1083;
inline constexpr int IDC_GROUP2_VALUE = 10002;
inline constexpr int IDC_SET_HOUR = 10003;
inline constexpr int IDC_SET_MINUTE = 10004;
inline constexpr int IDC_SET_SECOND = 10005;
inline constexpr int IDC_GROUP1_HOUR = 10006;
inline constexpr int IDC_GROUP1_MINUTE = 10007;
inline constexpr int IDC_GROUP1_SECOND = 10008;
inline constexpr int IDC_GROUP2_HOUR = 10009;
inline constexpr int IDC_GROUP1_VALUE = 10010;
inline constexpr int IDC_GROUP2_MINUTE = 10011;
inline constexpr int IDC_GROUP2_SECOND = 10012;
inline constexpr int IDC_PROGRESS = 10064;
inline constexpr int IDC_ABOUT = 10068;

// Serial setting dialog (template 130).
inline constexpr int IDC_PORT = 1049;
inline constexpr int IDC_BAUD_RATE = 1050;
inline constexpr int IDC_DATA_BITS = 1051;
inline constexpr int IDC_PARITY = 1052;
inline constexpr int IDC_STOP_BITS = 1053;
inline constexpr int IDC_OPEN_CLOSE = 1054;

// Restore from a backup (template 136).
inline constexpr int IDC_BACKUP_LIST = 1090;
