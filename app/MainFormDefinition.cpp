/*
 * Two constant property sets and no logic: TForm1's constructor passes the first to TForm and the
 * second to SpinEdit1's ReadDefinition, and FormCreate later replaces some of the values, the
 * caption among them.
 */
#include "app/MainForm.h"

// The main window's and the spin box's properties as their form gives them, in its order.
const TFormDefinition Form1Definition = {
    .Left = 415,
    .Top = 244,
    .ClientWidth = 364,
    .ClientHeight = 337,
    .BorderIcons = {biSystemMenu},
    .Caption = "Form1",
    .Color = clBtnFace,
    .DoubleBuffered = true,
    .Font = {.Charset = SHIFTJIS_CHARSET,
             .Color = clWindowText,
             .Height = -12,
             .Name = "ＭＳ Ｐゴシック",
             .Style = {}},
    .OldCreateOrder = false,
    .Position = poMainFormCenter,
    .Scaled = false,
    .PixelsPerInch = 96,
    .TextHeight = 12,
};

// The zero range holds only until FormCreate, which sets 0 to 250 before it writes the value.
const TSpinEditDefinition SpinEdit1Definition = {
    .Left = 11,
    .Top = 6,
    .Width = 85,
    .Height = 22,
    .Font = {.Charset = SHIFTJIS_CHARSET,
             .Color = clWindowText,
             .Height = -13,
             .Name = "ＭＳ Ｐゴシック",
             .Style = {}},
    .ParentFont = false,
    .MaxValue = 0,
    .MinValue = 0,
    .Value = 0,
    .TabOrder = 0,
};
