#!/usr/bin/env bash
# Starts a CUPS scheduler of its own for the printing tests: its configuration, spool, logs and
# socket in one folder, a port of its own on the loopback address, and one queue, QVPDF, that
# prints to PDF files through the cups-pdf backend. It touches neither the system's scheduler
# nor its queues.
#
#   scripts/private_cups.sh start DIR   prints the variables a test needs (eval them), or says
#                                       why no scheduler could start and exits 1
#   scripts/private_cups.sh stop DIR    stops it
#
# The cups-pdf backend writes each job into the PDF folder its own configuration names (the
# job owner's ~/PDF as Debian ships it); the tests take the files from there.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?the folder the scheduler keeps everything in}

case "$action" in
stop)
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    # Until it has gone (or is only left for its parent to reap), so that its folder can go.
    for _ in $(seq 50); do
      state=$(ps -o stat= -p "$pid" 2>/dev/null || true)
      [ -z "$state" ] || [ "${state#Z}" != "$state" ] && break
      sleep 0.1
    done
    rm -f "$dir/cupsd.pid"
  fi
  exit 0
  ;;
start) ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac

cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
if [ ! -x "$cupsd" ] || [ ! -x /usr/lib/cups/backend/cups-pdf ]; then
  echo "no CUPS scheduler or cups-pdf backend is installed (packages cups, printer-driver-cups-pdf)"
  exit 1
fi
ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null || true)
[ -n "$ppd" ] || { echo "the cups-pdf printer description is missing"; exit 1; }

mkdir -p "$dir"/{conf/ppd,spool,cache,state,log,tmp}
# The filters run as the scheduler's own unprivileged user: they pass through to the spool, and
# keep their temporary files in its TempDir.
chmod 0711 "$dir"
if getent group lp >/dev/null; then
  chgrp lp "$dir/tmp" && chmod 1770 "$dir/tmp"
else
  chmod 1777 "$dir/tmp"
fi
socket="$dir/cups.sock"
# A port of its own on the loopback address, picked at random; one that is taken is tried again.
for attempt in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  cat >"$dir/conf/cupsd.conf" <<CONF
Listen $socket
Listen 127.0.0.1:$port
LogLevel warn
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
  cat >"$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
CONF

  if ! "$cupsd" -t -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >"$dir/log/start" 2>&1; then
    echo "the CUPS scheduler cannot start: $(tr '\n' ' ' <"$dir/log/start")"
    exit 1
  fi
  # In the foreground of a process of its own, so that its id is known and stop ends just it.
  "$cupsd" -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" </dev/null >>"$dir/log/start" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 50); do
    [ -S "$socket" ] && break
    kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
    sleep 0.1
  done
  [ -S "$socket" ] && break
  "$0" stop "$dir"
done
if [ ! -S "$socket" ]; then
  echo "the CUPS scheduler did not open its socket: $(tail -3 "$dir/log/error_log" 2>/dev/null | tr '\n' ' ')"
  "$0" stop "$dir"
  exit 1
fi
if ! CUPS_SERVER=$socket lpadmin -p QVPDF -v cups-pdf:/ -P "$ppd" -E 2>"$dir/log/lpadmin" ||
  ! CUPS_SERVER=$socket lpstat -p QVPDF >/dev/null 2>&1; then
  echo "the PDF queue could not be set up: $(tr '\n' ' ' <"$dir/log/lpadmin")"
  "$0" stop "$dir"
  exit 1
fi
out=$(sed -n 's/^Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -1)
out=${out:-\${HOME\}/PDF}
out=${out//\$\{HOME\}/$HOME}
echo "export CUPS_SERVER='$socket' QV_CUPS_QUEUE=QVPDF QV_CUPS_OUT='$out'"
