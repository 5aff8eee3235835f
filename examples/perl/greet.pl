#!/usr/bin/perl
# Greets the user in the Tobrel window, with nothing but Perl's own sockets
# (IO::Socket::INET). With the server running (build/tobrel &):
#
#     perl examples/perl/greet.pl
#
# The window asks for a name; "Greet" answers in the label. Ends when the
# window closes. The same program stands in examples/ in other languages.
use strict;
use warnings;
use IO::Select;
use IO::Socket::INET;

my $host          = '127.0.0.1';
my $port          = 1500;
my $reply_timeout = 5;    # seconds

my $buffer  = '';         # text received and not used yet
my @names   = ('Form1');  # the widgets whose click notifications may arrive
my $button  = '';         # the name of the Greet button, once created
my $clicked = 0;          # a click on the button is waiting to be handled

$| = 1;
$SIG{PIPE} = 'IGNORE';    # a write to a closed connection fails instead

sub give_up {
    print STDERR "greet.pl: $_[0]\n";
    exit 1;
}

# The server sends "exit" and closes the connection when its window closes.
sub window_closed {
    print "the window was closed\n";
    exit 0;
}

my $sock = IO::Socket::INET->new(PeerAddr => $host, PeerPort => $port, Proto => 'tcp')
  or give_up("no Tobrel server on $host:$port");
my $select = IO::Select->new($sock);

# Adds what arrives to the buffer, waiting at most $timeout seconds (undef:
# as long as it takes).
sub receive_more {
    my ($timeout) = @_;
    $select->can_read($timeout) or give_up("no reply from the server within $timeout s");
    my $got = sysread($sock, my $data, 65536);
    window_closed() unless $got;
    $buffer .= $data;
}

# Click notifications have no line end and may stand in front of a reply:
# takes every "click NAME" off the front of the buffer. The name is the
# longest known one that no digit or underscore goes on with (no reply
# begins with one), so "click Button12" is no click on Button1; a widget of
# another client has a name as the server gives them, letters then digits.
# A list box's index follows after a blank ("click ListBox1 2").
sub take_notifications {
    while ($buffer =~ /\Aclick /) {
        my $name = '';
        for my $known (@names) {
            $name = $known
              if length $known > length $name && $buffer =~ /\Aclick \Q$known\E(?![0-9_])/;
        }
        my $taken = $name ne '' ? qr/\Q$name\E/ : qr/[A-Za-z_]+[0-9]*/;
        $buffer =~ s/\Aclick $taken(?: -?[0-9]+)?//
          or return;    # the rest of the name is still on its way
        $clicked = 1 if $name ne '' && $name eq $button;
    }
}

# The next reply, without its CR LF.
sub read_reply {
    while (1) {
        take_notifications();
        my $end = index($buffer, "\r\n");
        if ($end >= 0) {
            my $line = substr($buffer, 0, $end);
            substr($buffer, 0, $end + 2) = '';
            return $line;
        }
        receive_more($reply_timeout);
    }
}

# Sends one instruction in one write and returns its reply.
sub send_instruction {
    my ($instruction) = @_;
    defined syswrite($sock, $instruction) or window_closed();
    return read_reply();
}

# Waits until the Greet button is clicked. Clicks elsewhere, and replies
# meant for other clients' instructions, are passed over.
sub wait_for_button {
    while (1) {
        take_notifications();
        if ($clicked) {
            $clicked = 0;
            return;
        }
        my $end = index($buffer, "\r\n");
        if ($end >= 0) {
            substr($buffer, 0, $end + 2) = '';
            next;
        }
        receive_more(undef);
    }
}

# The value of a "get WIDGET Text" reply: one comma-text item Text=VALUE,
# in double quotes (its own quotes doubled) when it holds blanks, commas
# or quotes.
sub text_of {
    my ($reply) = @_;
    if ($reply =~ /\A"(.*)"\z/s) {
        ($reply = $1) =~ s/""/"/g;
    }
    $reply =~ /\AText=(.*)\z/s or give_up("unexpected reply: $reply");
    return $1;
}

my $greeting = read_reply();
$greeting eq 'Tobrel Ready' or give_up("unexpected greeting: $greeting");

send_instruction('set Form1 Caption=Greeting');
my $label = send_instruction('create TLabel {Caption=What is your name?,Left=10,Top=12,Width=300}');
push @names, $label;
my $edit = send_instruction('create TEdit {Text=,Left=10,Top=40,Width=200}');
push @names, $edit;
$button = send_instruction('create TButton {Caption=Greet,Left=220,Top=38,Width=90}');
push @names, $button;
print "ready\n";

while (1) {
    wait_for_button();
    my $name = text_of(send_instruction("get $edit Text"));
    # Double quotes, braces and equals signs can never reach a widget.
    (my $shown = $name) =~ tr/"{}=//d;
    $shown = 'stranger' if $shown eq '';
    # Braces keep the blanks, double quotes the commas.
    send_instruction("set $label {Caption=\"Hello, $shown!\"}");
    print "greeted: $name\n";
}
