#pragma once

// Resource and control identifiers shared by the resource script and the program.

// The main window's definition (an RCDATA table, read by window_definition.cpp) and its pictures.
#define IDR_UNIT1 100
#define IDB_IMAGE1 201
#define IDB_IMAGE2 202

// The controls of the main window.
#define IDC_EDIT1 101
#define IDC_EDIT2 102
#define IDC_BUTTON1 103
#define IDC_MEMO1 104
#define IDC_LABEL1 105
#define IDC_LABEL2 106
#define IDC_IMAGE1 107
#define IDC_IMAGE2 108

// The error box used for texts the system message box cannot show whole; its text control has
// the identifier the system message box gives its own text.
#define IDD_ERRORBOX 300
#define IDC_ERRORBOX_ICON 301
#define IDC_ERRORBOX_TEXT 0xFFFF
// The window class of the error box's text control, registered by the program.
#define TEXTVIEW_CLASS "FormulaTextView"

// Kinds of control in the window definition, numbered from 1 without gaps (the reader checks
// the range KIND_LABEL to KIND_MEMO).
#define KIND_LABEL 1
#define KIND_PICTURE 2
#define KIND_EDIT 3
#define KIND_BUTTON 4
#define KIND_MEMO 5
