#pragma once
// The stored description of the main window: the values that take effect at
// run time. The window and its TCP component are built from it.
#include <cstdint>

class TForm1;

struct TFormDescription {
  static constexpr int Left = 682;
  static constexpr int Top = 115;
  static constexpr int Width = 320;  // the client area
  static constexpr int Height = 240;
  static constexpr const char* Caption = "Form1";
  static constexpr const char* Name = "Form1";
  static constexpr const char* ServerName = "Server";
  static constexpr const char* ServerHost = "localhost";  // not used: Listen names its own address
  static constexpr uint16_t ServerPort = 1500;
  static constexpr int ServerTimeout = 0;
  static constexpr bool ServerReuseAddress = true;
};

// Applies the description: geometry, caption, the Server component and every event binding.
void LoadFormDescription(TForm1& form);
