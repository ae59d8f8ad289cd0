/* Identifiers of the window's resources and menu commands, read by the resource compiler
   and by the window alike: plain defines only. Commands start above IDOK and IDCANCEL (1 and
   2), which the dialog keys Enter and Escape send. */
#pragma once

#define IDI_SPEEDVANE 1
#define IDR_MAIN_MENU 100
#define IDR_ACCELERATORS 101
#define IDD_CHOOSE_ONE 102

#define IDM_SELECT_CONVERT 1001
#define IDM_SAVE_VALUES 1002
#define IDM_ALSO_GPI 1003
#define IDM_EXIT 1004
#define IDM_ALSO_SEND 1005
#define IDM_MPH 1011
#define IDM_KPH 1012
#define IDM_ALERT_STANDARD 1021
#define IDM_ALERT_ALWAYS 1022
#define IDM_ABOUT 1031

#define IDC_FRAME1 2001
#define IDC_GRID 2002
#define IDC_FRAME2 2003
#define IDC_TEXT1 2004
#define IDC_CHOICE_QUESTION 2101
#define IDC_CHOICES 2102
