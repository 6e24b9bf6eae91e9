<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>tirno::CalibrationRecord</name>
    <message>
        <source>写入值未生效: %1
(After the %1 of %2 the instrument reports %3. The calibration record keeps it.)</source>
        <translation>A write did not take effect: %1
After the %1 of %2 the instrument reports %3. The calibration record keeps it.</translation>
    </message>
</context>
<context>
    <name>tirno::CalibrationReports</name>
    <message>
        <source>TIRNO: save the calibration report</source>
        <translation>TIRNO: save the calibration report</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>记录报告已保存
(The calibration report was written to %1 and %2.)</source>
        <translation>Calibration report saved
The calibration report was written to %1 and %2.</translation>
    </message>
    <message>
        <source>无法保存记录报告
(The calibration report cannot be written: %1)</source>
        <translation>Calibration report not saved
The calibration report cannot be written: %1</translation>
    </message>
</context>
<context>
    <name>tirno::FindInstrumentWindow</name>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Use in panel</source>
        <translation>Use in panel</translation>
    </message>
    <message>
        <source>TIRNO find the instrument</source>
        <translation>TIRNO find the instrument</translation>
    </message>
    <message>
        <source>Poll every address at every speed and parity with the panel&apos;s read request; the panel&apos;s port is closed meanwhile.</source>
        <translation>Poll every address at every speed and parity with the panel&apos;s read request; the panel&apos;s port is closed meanwhile.</translation>
    </message>
    <message>
        <source>Put the chosen instrument&apos;s port, settings and address into the panel&apos;s fields.</source>
        <translation>Put the chosen instrument&apos;s port, settings and address into the panel&apos;s fields.</translation>
    </message>
    <message>
        <source>Instruments found:</source>
        <translation>Instruments found:</translation>
    </message>
    <message>
        <source>the panel&apos;s fields now hold %1 %2 and address %3: &quot;Begain&quot; polls it%4</source>
        <translation>the panel&apos;s fields now hold %1 %2 and address %3: &quot;Begain&quot; polls it%4</translation>
    </message>
    <message>
        <source> once &quot;Close/OP&quot; has closed the port, which is open at the settings it had</source>
        <translation> once &quot;Close/OP&quot; has closed the port, which is open at the settings it had</translation>
    </message>
    <message>
        <source>Port %1%2, starting from %3</source>
        <translation>Port %1%2, starting from %3</translation>
    </message>
    <message>
        <source>at most %1 left</source>
        <translation>at most %1 left</translation>
    </message>
    <message>
        <source>%1 address %2%3</source>
        <translation>%1 address %2%3</translation>
    </message>
    <message>
        <source> (answers 255)</source>
        <translation> (answers 255)</translation>
    </message>
    <message>
        <source>How long an instrument may take from the end of a request to the first byte of its answer, %1 to %2 ms. Addresses where nothing answers cost only a fast instrument&apos;s time; a slow instrument&apos;s answer is waited for up to this long.</source>
        <translation>How long an instrument may take from the end of a request to the first byte of its answer, %1 to %2 ms. Addresses where nothing answers cost only a fast instrument&apos;s time; a slow instrument&apos;s answer is waited for up to this long.</translation>
    </message>
    <message>
        <source>Response time-out (ms):</source>
        <translation>Response time-out (ms):</translation>
    </message>
    <message>
        <source>the response time-out must be a number of ms from %1 to %2, not &quot;%3&quot;</source>
        <translation>the response time-out must be a number of ms from %1 to %2, not &quot;%3&quot;</translation>
    </message>
</context>
<context>
    <name>tirno::FlagMeanings</name>
    <message>
        <source>AD超越标志</source>
        <translation>A/D over range</translation>
    </message>
    <message>
        <source>AD错误标志</source>
        <translation>A/D error</translation>
    </message>
    <message>
        <source>校准结束标志</source>
        <translation>calibration finished</translation>
    </message>
    <message>
        <source>快速滤波限幅</source>
        <translation>fast-filter limiting</translation>
    </message>
    <message>
        <source>SIN3限幅标志</source>
        <translation>SIN3 (filter) limiting</translation>
    </message>
    <message>
        <source>AD转换结束</source>
        <translation>A/D conversion finished</translation>
    </message>
    <message>
        <source>AD校准标志</source>
        <translation>A/D calibrating</translation>
    </message>
    <message>
        <source>AD转换标志</source>
        <translation>A/D converting</translation>
    </message>
    <message>
        <source>%1: bit %2 of mode (%3)</source>
        <translation>%1: bit %2 of mode (%3)</translation>
    </message>
</context>
<context>
    <name>tirno::InstrumentSearch</name>
    <message>
        <source>cannot open %1: %2</source>
        <translation>cannot open %1: %2</translation>
    </message>
    <message>
        <source>cannot send to %1: %2</source>
        <translation>cannot send to %1: %2</translation>
    </message>
    <message>
        <source>%1 was lost: %2</source>
        <translation>%1 was lost: %2</translation>
    </message>
</context>
<context>
    <name>tirno::LineVerdictNames</name>
    <message>
        <source>answering</source>
        <translation>answering</translation>
    </message>
    <message>
        <source>another address (%1)</source>
        <translation>another address (%1)</translation>
    </message>
    <message>
        <source>refused (%1)</source>
        <translation>refused (%1)</translation>
    </message>
    <message>
        <source>garbled</source>
        <translation>garbled</translation>
    </message>
    <message>
        <source>echo only</source>
        <translation>echo only</translation>
    </message>
    <message>
        <source>silent</source>
        <translation>silent</translation>
    </message>
    <message>
        <source>answers late (%1 ms)</source>
        <translation>answers late (%1 ms)</translation>
    </message>
</context>
<context>
    <name>tirno::MonitorRow</name>
    <message>
        <source>sent</source>
        <translation>sent</translation>
    </message>
    <message>
        <source>send failed</source>
        <translation>send failed</translation>
    </message>
    <message>
        <source>accepted</source>
        <translation>accepted</translation>
    </message>
    <message>
        <source>rejected: function code</source>
        <translation>rejected: function code</translation>
    </message>
    <message>
        <source>rejected: CRC</source>
        <translation>rejected: CRC</translation>
    </message>
    <message>
        <source>rejected: too short</source>
        <translation>rejected: too short</translation>
    </message>
    <message>
        <source>echo</source>
        <translation>echo</translation>
    </message>
    <message>
        <source>no reply</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>discarded</source>
        <translation>discarded</translation>
    </message>
    <message>
        <source>port events</source>
        <translation>port events</translation>
    </message>
    <message>
        <source>%1 ... (%2 bytes)</source>
        <translation>%1 ... (%2 bytes)</translation>
    </message>
    <message>
        <source>echo: own frame dropped</source>
        <translation>echo: own frame dropped</translation>
    </message>
    <message>
        <source>receive buffer full: bytes dropped</source>
        <translation>receive buffer full: bytes dropped</translation>
    </message>
    <message>
        <source>port opened</source>
        <translation>port opened</translation>
    </message>
    <message>
        <source>open failed</source>
        <translation>open failed</translation>
    </message>
    <message>
        <source>port closed</source>
        <translation>port closed</translation>
    </message>
    <message>
        <source>port lost</source>
        <translation>port lost</translation>
    </message>
    <message>
        <source>echo found</source>
        <translation>echo found</translation>
    </message>
    <message>
        <source>poll delayed</source>
        <translation>poll delayed</translation>
    </message>
    <message>
        <source>line</source>
        <translation>line</translation>
    </message>
    <message>
        <source>write refused</source>
        <translation>write refused</translation>
    </message>
    <message>
        <source>turnaround</source>
        <translation>turnaround</translation>
    </message>
</context>
<context>
    <name>tirno::PanelControls</name>
    <message>
        <source>Begain</source>
        <translation>Begain</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Baud</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>Close/OP</source>
        <translation>Close/OP</translation>
    </message>
    <message>
        <source>Data bits</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>Stop bits</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>调教部分:</source>
        <translation>Tuning:</translation>
    </message>
    <message>
        <source>显示值</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>CLEAR</source>
        <translation>CLEAR</translation>
    </message>
    <message>
        <source>线性校正</source>
        <translation>Lin. corr.</translation>
    </message>
    <message>
        <source>AD_TOTO</source>
        <translation>AD_TOTO</translation>
    </message>
    <message>
        <source>AD_GAIN</source>
        <translation>AD_GAIN</translation>
    </message>
    <message>
        <source>AD_OFFT</source>
        <translation>AD_OFFT</translation>
    </message>
    <message>
        <source>RESET</source>
        <translation>RESET</translation>
    </message>
    <message>
        <source>设定部分:</source>
        <translation>Settings:</translation>
    </message>
    <message>
        <source>DS_H</source>
        <translation>DS_H</translation>
    </message>
    <message>
        <source>DS_L</source>
        <translation>DS_L</translation>
    </message>
    <message>
        <source>BAUD</source>
        <translation>BAUD</translation>
    </message>
    <message>
        <source>ADD</source>
        <translation>ADD</translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation>SAVE</translation>
    </message>
    <message>
        <source>BAUD:</source>
        <translation>BAUD:</translation>
    </message>
    <message>
        <source>frequ</source>
        <translation>frequ</translation>
    </message>
    <message>
        <source>mode</source>
        <translation>mode</translation>
    </message>
    <message>
        <source>AD转换标志</source>
        <translation>AD converts</translation>
    </message>
    <message>
        <source>AD校准标志</source>
        <translation>AD calibrates</translation>
    </message>
    <message>
        <source>AD转换结束</source>
        <translation>AD conv. end</translation>
    </message>
    <message>
        <source>SIN3限幅标志</source>
        <translation>SIN3 limit</translation>
    </message>
    <message>
        <source>快速滤波限幅</source>
        <translation>Fast-filt. limit</translation>
    </message>
    <message>
        <source>校准结束标志</source>
        <translation>Calib. done</translation>
    </message>
    <message>
        <source>AD错误标志</source>
        <translation>AD error</translation>
    </message>
    <message>
        <source>AD超越标志</source>
        <translation>AD overrange</translation>
    </message>
    <message>
        <source>R_1</source>
        <translation>R_1</translation>
    </message>
    <message>
        <source>R_2</source>
        <translation>R_2</translation>
    </message>
    <message>
        <source>R_3</source>
        <translation>R_3</translation>
    </message>
    <message>
        <source>R_4</source>
        <translation>R_4</translation>
    </message>
    <message>
        <source>R_5</source>
        <translation>R_5</translation>
    </message>
    <message>
        <source>ONE</source>
        <translation>ONE</translation>
    </message>
    <message>
        <source>TWO</source>
        <translation>TWO</translation>
    </message>
    <message>
        <source>THREE</source>
        <translation>THREE</translation>
    </message>
    <message>
        <source>gather</source>
        <translation>gather</translation>
    </message>
    <message>
        <source>SAVE_ALL</source>
        <translation>SAVE_ALL</translation>
    </message>
    <message>
        <source>Out</source>
        <translation>Out</translation>
    </message>
    <message>
        <source>In</source>
        <translation>In</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
</context>
<context>
    <name>tirno::PortMessages</name>
    <message>
        <source>串口已经打开</source>
        <translation>The port is already open</translation>
    </message>
    <message>
        <source>串口没有打开</source>
        <translation>The port is not open</translation>
    </message>
    <message>
        <source>请先勾选 R_1 到 R_5 中的一个量程
(Tick one of the ranges R_1 to R_5 first; nothing was sent.)</source>
        <translation>Tick one of the ranges R_1 to R_5 first; nothing was sent.</translation>
    </message>
    <message>
        <source>地址中没有数字, 没有发送任何命令
(The Address field holds no number. Read as 0, the broadcast address, the command would reach every instrument on the bus. Type the instrument&apos;s address (0 to broadcast); nothing was sent.)</source>
        <translation>The Address field holds no number. Read as 0, the broadcast address, the command would reach every instrument on the bus. Type the instrument&apos;s address (0 to broadcast); nothing was sent.</translation>
    </message>
    <message>
        <source>串口不存在: %1
(There is no serial device %1. Check the adapter and the port chosen.)</source>
        <translation>No such port: %1
There is no serial device %1. Check the adapter and the port chosen.</translation>
    </message>
    <message>
        <source>没有权限打开串口: %1
(Permission denied for %1: %2. On Linux your user must be in the dialout group: sudo usermod -aG dialout $USER, then log in again.)</source>
        <translation>No permission to open the port: %1
Permission denied for %1: %2. On Linux your user must be in the dialout group: sudo usermod -aG dialout $USER, then log in again.</translation>
    </message>
    <message>
        <source>串口被占用: %1
(%1 is in use by another program%2.)</source>
        <translation>The port is in use: %1
%1 is in use by another program%2.</translation>
    </message>
    <message>
        <source>串口参数无效: %1
(%1 cannot use these line settings: %2)</source>
        <translation>Line settings refused: %1
%1 cannot use these line settings: %2</translation>
    </message>
    <message>
        <source>没有选择串口
(No port is selected: pick COM1 to COM6 or type a device such as /dev/ttyUSB0.)</source>
        <translation>No port selected
No port is selected: pick COM1 to COM6 or type a device such as /dev/ttyUSB0.</translation>
    </message>
    <message>
        <source>不是串口: %1
(%2. Pick a COM entry, or type the device of the adapter, such as /dev/ttyUSB0.)</source>
        <translation>Not a serial port: %1
%2. Pick a COM entry, or type the device of the adapter, such as /dev/ttyUSB0.</translation>
    </message>
    <message>
        <source>无法打开串口: %1
(%1 could not be opened: %2)</source>
        <translation>Cannot open the port: %1
%1 could not be opened: %2</translation>
    </message>
    <message>
        <source>命令未发完, 串口已关闭: %1
(%1 was closed while a command was going out: the rest of it was not sent, and the instrument may have received only part of the command.)</source>
        <translation>The command was cut short, the port is closed: %1
%1 was closed while a command was going out: the rest of it was not sent, and the instrument may have received only part of the command.</translation>
    </message>
    <message>
        <source>串口已恢复但无法打开
(The device is back but could not be reopened within a few seconds:
%1)</source>
        <translation>The port is back but cannot be opened
The device is back but could not be reopened within a few seconds:
%1</translation>
    </message>
    <message>
        <source>串口已断开: %1
(%2: the instrument&apos;s replies went to it, so the panel has closed the port and polling stops. Two programs cannot share one serial port. Close the other program (mbpoll, a terminal program: one run as root gets past the panel&apos;s hold on the port), then click &quot;Begain&quot;: the panel opens the port and polls again. It does not reopen the port by itself while the device stays, as it cannot tell when the other program is done.)</source>
        <translation>The port is lost: %1
%2: the instrument&apos;s replies went to it, so the panel has closed the port and polling stops. Two programs cannot share one serial port. Close the other program (mbpoll, a terminal program: one run as root gets past the panel&apos;s hold on the port), then click &quot;Begain&quot;: the panel opens the port and polls again. It does not reopen the port by itself while the device stays, as it cannot tell when the other program is done.</translation>
    </message>
    <message>
        <source>串口已断开: %1
(The connection to %1 was lost (%2) and the port is closed. Polling stops; when the device has gone and comes back (the adapter plugged in again, the far end restarted), the panel reopens it and resumes by itself. Otherwise click &quot;Begain&quot; to open it again.)</source>
        <translation>The port is lost: %1
The connection to %1 was lost (%2) and the port is closed. Polling stops; when the device has gone and comes back (the adapter plugged in again, the far end restarted), the panel reopens it and resumes by itself. Otherwise click &quot;Begain&quot; to open it again.</translation>
    </message>
    <message>
        <source>串口发送失败, 命令可能不完整: %1
(Sending to %1 failed: %2. The port is closed and the instrument may have received only part of the command. When the device has gone and comes back the panel reopens it by itself; otherwise click &quot;Begain&quot; to open it again.)</source>
        <translation>Sending failed, the command may be incomplete: %1
Sending to %1 failed: %2. The port is closed and the instrument may have received only part of the command. When the device has gone and comes back the panel reopens it by itself; otherwise click &quot;Begain&quot; to open it again.</translation>
    </message>
</context>
<context>
    <name>tirno::ReadingFields</name>
    <message>
        <source>显示值</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>线性校正</source>
        <translation>Linear correction</translation>
    </message>
    <message>
        <source>AD_TOTO</source>
        <translation>AD_TOTO</translation>
    </message>
    <message>
        <source>AD_GAIN</source>
        <translation>AD_GAIN</translation>
    </message>
    <message>
        <source>AD_OFFT</source>
        <translation>AD_OFFT</translation>
    </message>
    <message>
        <source>frequ</source>
        <translation>frequ</translation>
    </message>
    <message>
        <source>mode</source>
        <translation>mode</translation>
    </message>
    <message>
        <source>BAUD</source>
        <translation>BAUD</translation>
    </message>
    <message>
        <source>ADD</source>
        <translation>ADD</translation>
    </message>
    <message>
        <source>DS_H</source>
        <translation>DS_H</translation>
    </message>
    <message>
        <source>DS_L</source>
        <translation>DS_L</translation>
    </message>
    <message>
        <source>ONE, upper row</source>
        <translation>ONE, upper row</translation>
    </message>
    <message>
        <source>ONE, lower row</source>
        <translation>ONE, lower row</translation>
    </message>
    <message>
        <source>TWO, upper row</source>
        <translation>TWO, upper row</translation>
    </message>
    <message>
        <source>TWO, lower row</source>
        <translation>TWO, lower row</translation>
    </message>
    <message>
        <source>THREE, upper row</source>
        <translation>THREE, upper row</translation>
    </message>
    <message>
        <source>THREE, lower row</source>
        <translation>THREE, lower row</translation>
    </message>
</context>
<context>
    <name>tirno::RecordReportHtml</name>
    <message>
        <source>the range the instrument held</source>
        <translation>the range the instrument held</translation>
    </message>
    <message>
        <source>range %1</source>
        <translation>range %1</translation>
    </message>
    <message>
        <source>(no valid reply)</source>
        <translation>(no valid reply)</translation>
    </message>
    <message>
        <source>&lt;h2&gt;TIRNO calibration record&lt;/h2&gt;</source>
        <translation>&lt;h2&gt;TIRNO calibration record&lt;/h2&gt;</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>(never opened)</source>
        <translation>(never opened)</translation>
    </message>
    <message>
        <source>Instrument&apos;s ADD</source>
        <translation>Instrument&apos;s ADD</translation>
    </message>
    <message>
        <source>Panel</source>
        <translation>Panel</translation>
    </message>
    <message>
        <source>&lt;h3&gt;As found and as left&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;As found and as left&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>As found</source>
        <translation>As found</translation>
    </message>
    <message>
        <source>As left</source>
        <translation>As left</translation>
    </message>
    <message>
        <source>time</source>
        <translation>time</translation>
    </message>
    <message>
        <source>Readings</source>
        <translation>Readings</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Correction values (found: %1; left: %2)</source>
        <translation>Correction values (found: %1; left: %2)</translation>
    </message>
    <message>
        <source>&lt;b&gt;changed&lt;/b&gt;</source>
        <translation>&lt;b&gt;changed&lt;/b&gt;</translation>
    </message>
    <message>
        <source> (exception %1: %2)</source>
        <translation> (exception %1: %2)</translation>
    </message>
    <message>
        <source>Check: confirmed: reply %1 after the command shows every value written.</source>
        <translation>Check: confirmed: reply %1 after the command shows every value written.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Check: DIFFERS&lt;/b&gt;: the %1 replies after the command do not show every value written.</source>
        <translation>&lt;b&gt;Check: DIFFERS&lt;/b&gt;: the %1 replies after the command do not show every value written.</translation>
    </message>
    <message>
        <source>Check: not decided: %1 came at %2, after %3 replies.</source>
        <translation>Check: not decided: %1 came at %2, after %3 replies.</translation>
    </message>
    <message>
        <source>Check: pending: %1 replies after the command so far.</source>
        <translation>Check: pending: %1 replies after the command so far.</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Written</translation>
    </message>
    <message>
        <source>Reported</source>
        <translation>Reported</translation>
    </message>
    <message>
        <source>(no reply)</source>
        <translation>(no reply)</translation>
    </message>
    <message>
        <source>&lt;b&gt;DIFFERS&lt;/b&gt;</source>
        <translation>&lt;b&gt;DIFFERS&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Write commands&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;Write commands&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;No write command was sent.&lt;/p&gt;</source>
        <translation>&lt;p&gt;No write command was sent.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;%1 %2&lt;/b&gt; to address %3</source>
        <translation>&lt;p&gt;&lt;b&gt;%1 %2&lt;/b&gt; to address %3</translation>
    </message>
    <message>
        <source>: &lt;b&gt;cut short&lt;/b&gt;, not every write went out</source>
        <translation>: &lt;b&gt;cut short&lt;/b&gt;, not every write went out</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Answer</source>
        <translation>Answer</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Readings at each gather&lt;/h3&gt;&lt;p&gt;Over the %1 s before each click of &quot;gather&quot;.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Readings at each gather&lt;/h3&gt;&lt;p&gt;Over the %1 s before each click of &quot;gather&quot;.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>显示值</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>AD_TOTO</source>
        <translation>AD_TOTO</translation>
    </message>
    <message>
        <source>&lt;p&gt;No gather was sent.&lt;/p&gt;</source>
        <translation>&lt;p&gt;No gather was sent.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Click</source>
        <translation>Click</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>SD</source>
        <translation>SD</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Port&lt;/h3&gt;&lt;ul&gt;</source>
        <translation>&lt;h3&gt;Port&lt;/h3&gt;&lt;ul&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;No valid reply from the instrument yet.&lt;/b&gt; Nothing was read from it, so there is nothing found or left to show.&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;No valid reply from the instrument yet.&lt;/b&gt; Nothing was read from it, so there is nothing found or left to show.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Trend of the session&lt;/h3&gt;&lt;p&gt;&lt;img src=&quot;%1&quot; width=&quot;660&quot;&gt;&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Trend of the session&lt;/h3&gt;&lt;p&gt;&lt;img src=&quot;%1&quot; width=&quot;660&quot;&gt;&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>tirno::RecordTrendPicture</name>
    <message>
        <source>no valid reply</source>
        <translation>no valid reply</translation>
    </message>
    <message>
        <source>显示值</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>AD_TOTO</source>
        <translation>AD_TOTO</translation>
    </message>
    <message>
        <source>%1 of %2 command marks unlabelled (too close together): see the write commands</source>
        <translation>%1 of %2 command marks unlabelled (too close together): see the write commands</translation>
    </message>
</context>
<context>
    <name>tirno::RefusedWriteMessage</name>
    <message>
        <source>%1 (register %2 &lt;- %3): exception %4, %5</source>
        <translation>%1 (register %2 &lt;- %3): exception %4, %5</translation>
    </message>
    <message>
        <source>The command has no other writes.</source>
        <translation>The command has no other writes.</translation>
    </message>
    <message>
        <source>The command&apos;s other writes were applied: the instrument accepted all %1.</source>
        <translation>The command&apos;s other writes were applied: the instrument accepted all %1.</translation>
    </message>
    <message>
        <source>Of the command&apos;s other writes, the instrument accepted %1; %2 got no answer and %3 were not sent.</source>
        <translation>Of the command&apos;s other writes, the instrument accepted %1; %2 got no answer and %3 were not sent.</translation>
    </message>
    <message>
        <source>仪表拒绝了 %1 的写入
(The instrument refused %2 of %3: %4. %5)</source>
        <translation>The instrument refused writes of %1
The instrument refused %2 of %3: %4. %5</translation>
    </message>
    <message>
        <source>a write</source>
        <translation>a write</translation>
    </message>
    <message>
        <source>writes</source>
        <translation>writes</translation>
    </message>
</context>
<context>
    <name>tirno::SearchReport</name>
    <message>
        <source>1 instrument</source>
        <translation>1 instrument</translation>
    </message>
    <message>
        <source>%1 instruments</source>
        <translation>%1 instruments</translation>
    </message>
    <message>
        <source>; %1 refused by the port and skipped: %2</source>
        <translation>; %1 refused by the port and skipped: %2</translation>
    </message>
    <message>
        <source>1 setting</source>
        <translation>1 setting</translation>
    </message>
    <message>
        <source>%1 settings</source>
        <translation>%1 settings</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1: refused by the port (%2): skipped</source>
        <translation>%1: refused by the port (%2): skipped</translation>
    </message>
    <message>
        <source>%1: %2 answered (%3)</source>
        <translation>%1: %2 answered (%3)</translation>
    </message>
    <message>
        <source>%1: nothing answered (%2)</source>
        <translation>%1: nothing answered (%2)</translation>
    </message>
    <message>
        <source>%1: no valid reply (%2)</source>
        <translation>%1: no valid reply (%2)</translation>
    </message>
    <message>
        <source>%1: address %2 answered with exception %3 (%4): a device is there, but it will not give the panel&apos;s registers</source>
        <translation>%1: address %2 answered with exception %3 (%4): a device is there, but it will not give the panel&apos;s registers</translation>
    </message>
    <message>
        <source>%1: bytes came back at %2 of the addresses but no valid reply: an instrument may be at another speed, parity or stop bits, or the line is noisy</source>
        <translation>%1: bytes came back at %2 of the addresses but no valid reply: an instrument may be at another speed, parity or stop bits, or the line is noisy</translation>
    </message>
    <message>
        <source>found %1 on %2 in %3</source>
        <translation>found %1 on %2 in %3</translation>
    </message>
    <message>
        <source>search of %1 ended: %2</source>
        <translation>search of %1 ended: %2</translation>
    </message>
    <message>
        <source>search of %1 cancelled after %2: nothing found</source>
        <translation>search of %1 cancelled after %2: nothing found</translation>
    </message>
    <message>
        <source>no instrument answered on %1 (%2 line settings, %3)</source>
        <translation>no instrument answered on %1 (%2 line settings, %3)</translation>
    </message>
    <message>
        <source> (cancelled)</source>
        <translation> (cancelled)</translation>
    </message>
    <message>
        <source>%1: %2 line %3, at each address %4; at most %5 if nothing answers</source>
        <translation>%1: %2 line %3, at each address %4; at most %5 if nothing answers</translation>
    </message>
    <message>
        <source>setting</source>
        <translation>setting</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>settings</translation>
    </message>
</context>
<context>
    <name>tirno::ToolWindows</name>
    <message>
        <source>port closed</source>
        <translation>port closed</translation>
    </message>
</context>
<context>
    <name>tirno::TrafficMonitorWindow</name>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>TIRNO traffic monitor</source>
        <translation>TIRNO traffic monitor</translation>
    </message>
    <message>
        <source>Stop adding rows; the counts go on.</source>
        <translation>Stop adding rows; the counts go on.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Save...</translation>
    </message>
    <message>
        <source>Line: </source>
        <translation>Line: </translation>
    </message>
    <message>
        <source>port closed</source>
        <translation>port closed</translation>
    </message>
    <message>
        <source>port lost</source>
        <translation>port lost</translation>
    </message>
    <message>
        <source>Text (*.txt);;All files (*)</source>
        <translation>Text (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>the traffic monitor could not save to %1: %2</source>
        <translation>the traffic monitor could not save to %1: %2</translation>
    </message>
</context>
<context>
    <name>tirno::TrafficRingModel</name>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Dir</source>
        <translation>Dir</translation>
    </message>
    <message>
        <source>Bytes</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Verdict</translation>
    </message>
</context>
<context>
    <name>tirno::TrendWindow</name>
    <message>
        <source>%1: no reply in the span</source>
        <translation>%1: no reply in the span</translation>
    </message>
    <message>
        <source>%1: mean %2, sd %3, min %4, max %5 (%6 points)</source>
        <translation>%1: mean %2, sd %3, min %4, max %5 (%6 points)</translation>
    </message>
    <message>
        <source>TIRNO trend</source>
        <translation>TIRNO trend</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>no reply yet</source>
        <translation>no reply yet</translation>
    </message>
    <message>
        <source>显示值</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>AD_TOTO</source>
        <translation>AD_TOTO</translation>
    </message>
    <message>
        <source>Span:</source>
        <translation>Span:</translation>
    </message>
    <message>
        <source>Over the last</source>
        <translation>Over the last</translation>
    </message>
    <message>
        <source>Settled when the sd of 显示值 stays below</source>
        <translation>Settled when the sd of Display stays below</translation>
    </message>
    <message>
        <source>for</source>
        <translation>for</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>paused</translation>
    </message>
    <message>
        <source>not judged yet: too few readings</source>
        <translation>not judged yet: too few readings</translation>
    </message>
    <message>
        <source>settled</source>
        <translation>settled</translation>
    </message>
    <message>
        <source>settling</source>
        <translation>settling</translation>
    </message>
    <message>
        <source>not settled</source>
        <translation>not settled</translation>
    </message>
    <message>
        <source>paused: port lost</source>
        <translation>paused: port lost</translation>
    </message>
    <message>
        <source>last reply %1</source>
        <translation>last reply %1</translation>
    </message>
</context>
<context>
    <name>tirno::WindowTitle</name>
    <message>
        <source>TIRNO - %1 lost</source>
        <translation>TIRNO - %1 lost</translation>
    </message>
    <message>
        <source>TIRNO - line %1</source>
        <translation>TIRNO - line %1</translation>
    </message>
    <message>
        <source>TIRNO - not polling</source>
        <translation>TIRNO - not polling</translation>
    </message>
</context>
<context>
    <name>tirno::WriteCheck</name>
    <message>
        <source>%1 %2 where %3 was written</source>
        <translation>%1 %2 where %3 was written</translation>
    </message>
</context>
<context>
    <name>tirno::WriteTransaction</name>
    <message>
        <source>%1 的数值必须在 %2 到 %3 之间, 没有发送任何命令
(%1 must be a number from %2 to %3; nothing was sent.)</source>
        <translation>%1 must be a number from %2 to %3; nothing was sent.</translation>
    </message>
</context>
</TS>
