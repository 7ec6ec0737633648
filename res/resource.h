// Resource ids of the program: dialogs, controls, icon, bitmap and strings.
#pragma once
// The ids stand in aligned columns, as resource headers do.
// clang-format off

// Dialog templates
#define IDD_SELECT_DIALOG        102
#define IDD_PROGRESS_DIALOG      133

// Icon and state-image bitmap
#define IDR_MAINFRAME            128
#define IDB_STATE                129
// The state images at higher DPI: 20, 24 and 32 pixels
#define IDB_STATE_20             130
#define IDB_STATE_24             131
#define IDB_STATE_32             132

// Keys of the paper selection dialog (F5: read the presets again)
#define IDR_SELECT_KEYS          130
#define ID_REFRESH               32771

// Controls that code never addresses
#ifndef IDC_STATIC
#define IDC_STATIC               (-1)
#endif

// Paper selection dialog controls
#define IDC_LIST_PRESETS         1000
#define IDC_STATIC_PRINTER       1001
#define IDC_STATIC_PORT          1002
#define IDC_STATIC_MODEL         1003
#define IDC_BUTTON_SAVE          1004
#define ID_HELP_BUTTON           57670

// Progress dialog controls
#define IDC_PROGRESS             1010
#define IDC_BUTTON_CANCEL        1012
#define IDC_STATIC_TEXT          1013

// Strings
#define IDS_COLUMN_NAME          1
#define IDS_COLUMN_PAPER_PATH    2
#define IDS_CONFIRM_CAPTION      3
#define IDS_CONFIRM_TEXT         4
#define IDS_LOAD_FAILED          5
#define IDS_SELECT_FAILED        7
#define IDS_UNDEFINED            8
#define IDS_FIRST_ROW            9
#define IDS_LOADING              10
#define IDS_CANCELLING           11
#define IDS_FIRST_ROW_NAME       12
// The rows' states and default action in words, for screen readers and the rows' tips
#define IDS_STATE_CHOSEN         20
#define IDS_STATE_AVAILABLE      21
#define IDS_STATE_UNAVAILABLE    22
#define IDS_ACTION_CHOOSE        23
#define IDS_LIST_NAME            24
#define IDS_HELP_MISSING         13
#define IDS_SETTINGS_KEY         10000
#define IDS_RECEIVE_TIMEOUT      10001
#define IDS_RECEIVE_ATTEMPTS     10002

// Help context base of dialog templates
#define HID_BASE_RESOURCE        0x20000
// clang-format on
