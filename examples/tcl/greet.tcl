#!/usr/bin/env tclsh
# Greets the user in the Tobrel window, with nothing but Tcl's own sockets.
# With the server running (build/tobrel &):
#
#     tclsh examples/tcl/greet.tcl
#
# The window asks for a name; "Greet" answers in the label. Ends when the
# window closes. The same program stands in examples/ in other languages.

set host 127.0.0.1
set port 1500
set reply_timeout 5000 ;# milliseconds

set buffer ""       ;# text received and not used yet
set names {Form1}   ;# the widgets whose click notifications may arrive
set button ""       ;# the name of the Greet button, once created
set clicked 0       ;# a click on the button is waiting to be handled

fconfigure stdout -buffering line -encoding utf-8

proc give_up {message} {
    puts stderr "greet.tcl: $message"
    exit 1
}

# The server sends "exit" and closes the connection when its window closes.
proc window_closed {} {
    puts "the window was closed"
    exit 0
}

# Adds what arrives to the buffer, waiting at most $timeout milliseconds
# (none: as long as it takes).
proc receive_more {{timeout ""}} {
    global sock buffer
    set ::event ""
    fileevent $sock readable {set ::event readable}
    if {$timeout ne ""} {
        set timer [after $timeout {set ::event timeout}]
    }
    vwait ::event
    fileevent $sock readable {}
    if {$timeout ne ""} {
        after cancel $timer
    }
    if {$::event eq "timeout"} {
        give_up "no reply from the server within [expr {$timeout / 1000}] s"
    }
    if {[catch {read $sock} data]} {
        window_closed
    }
    if {$data eq "" && [eof $sock]} {
        window_closed
    }
    append buffer $data
}

# Click notifications have no line end and may stand in front of a reply:
# takes every "click NAME" off the front of the buffer. The name is the
# longest known one that no digit or underscore goes on with (no reply
# begins with one), so "click Button12" is no click on Button1; a widget of
# another client has a name as the server gives them, letters then digits.
# A list box's index follows after a blank ("click ListBox1 2").
proc take_notifications {} {
    global buffer names button clicked
    while {[string match "click *" $buffer]} {
        set name ""
        foreach known $names {
            set escaped [regsub -all {[^A-Za-z0-9_]} $known {\\&}]
            if {[string length $known] > [string length $name]
                    && [regexp "^click ${escaped}(?!\[0-9_\])" $buffer]} {
                set name $known
            }
        }
        if {$name eq ""} {
            set taken {[A-Za-z_]+[0-9]*}
        } else {
            set taken [regsub -all {[^A-Za-z0-9_]} $name {\\&}]
        }
        if {![regexp "^click ${taken}(?: -?\[0-9\]+)?" $buffer notice]} {
            return ;# the rest of the name is still on its way
        }
        set buffer [string range $buffer [string length $notice] end]
        if {$name ne "" && $name eq $button} {
            set clicked 1
        }
    }
}

# The next reply, without its CR LF.
proc read_reply {} {
    global buffer reply_timeout
    while 1 {
        take_notifications
        set end [string first "\r\n" $buffer]
        if {$end >= 0} {
            set line [string range $buffer 0 [expr {$end - 1}]]
            set buffer [string range $buffer [expr {$end + 2}] end]
            return $line
        }
        receive_more $reply_timeout
    }
}

# Sends one instruction in one write and returns its reply.
proc send {instruction} {
    global sock
    puts -nonewline $sock $instruction
    flush $sock
    return [read_reply]
}

# Waits until the Greet button is clicked. Clicks elsewhere, and replies
# meant for other clients' instructions, are passed over.
proc wait_for_button {} {
    global buffer clicked
    while 1 {
        take_notifications
        if {$clicked} {
            set clicked 0
            return
        }
        set end [string first "\r\n" $buffer]
        if {$end >= 0} {
            set buffer [string range $buffer [expr {$end + 2}] end]
            continue
        }
        receive_more
    }
}

# The value of a "get WIDGET Text" reply: one comma-text item Text=VALUE,
# in double quotes (its own quotes doubled) when it holds blanks, commas
# or quotes.
proc text_of {reply} {
    if {[string index $reply 0] eq "\"" && [string index $reply end] eq "\""} {
        set reply [string map {{""} {"}} [string range $reply 1 end-1]]
    }
    if {[string first "Text=" $reply] != 0} {
        give_up "unexpected reply: $reply"
    }
    return [string range $reply 5 end]
}

if {[catch {socket $host $port} sock]} {
    give_up "no Tobrel server on $host:$port"
}
fconfigure $sock -blocking 0 -buffering none -translation binary
fconfigure $sock -encoding utf-8

set greeting [read_reply]
if {$greeting ne "Tobrel Ready"} {
    give_up "unexpected greeting: $greeting"
}

send "set Form1 Caption=Greeting"
set label [send "create TLabel {Caption=What is your name?,Left=10,Top=12,Width=300}"]
lappend names $label
set edit [send "create TEdit {Text=,Left=10,Top=40,Width=200}"]
lappend names $edit
set button [send "create TButton {Caption=Greet,Left=220,Top=38,Width=90}"]
lappend names $button
puts "ready"

while 1 {
    wait_for_button
    set name [text_of [send "get $edit Text"]]
    # Double quotes, braces and equals signs can never reach a widget.
    set shown [string map {{"} {} \{ {} \} {} = {}} $name]
    if {$shown eq ""} {
        set shown stranger
    }
    # Braces keep the blanks, double quotes the commas.
    send "set $label {Caption=\"Hello, $shown!\"}"
    puts "greeted: $name"
}
