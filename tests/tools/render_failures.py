#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The renderer's failure cases through the real program, one row each.

    render_failures.py RENDERER EXPECTED_DIR EXAMPLES_DIR [--sanitized]

--sanitized says the renderer is built with AddressSanitizer, which cannot
start under a limit of the address space: those rows are skipped.

Every row runs the program with a time limit, so that a program that hangs
fails its row instead of the suite. A row names what it checks; the script
prints one line per row and exits 1 if any failed. Rows that need strace
report themselves as skipped when it is missing.
"""

import os
import resource
import shlex
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

RENDER, EXPECTED, EXAMPLES = map(os.path.abspath, sys.argv[1:4])
SANITIZED = "--sanitized" in sys.argv[4:]
TIMEOUT = 10
HOUSE = os.path.join(EXAMPLES, "house.scene")
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
FORMATS = ("lines", "svg", "png")


class Skip(Exception):
    pass


def expected(name):
    with open(os.path.join(EXPECTED, name), "rb") as f:
        return f.read()


def run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        preexec=None, input=None, prefix=(), timeout=TIMEOUT, cwd=None):
    """Runs the renderer; returns (exit code, stdout bytes, stderr bytes)."""
    if input is not None:
        stdin = None
    p = subprocess.run([*prefix, RENDER, *args], stdin=stdin, stdout=stdout, stderr=stderr,
                       preexec_fn=preexec, input=input, timeout=timeout, cwd=cwd)
    return p.returncode, p.stdout or b"", p.stderr or b""


def last_line(err):
    lines = err.rstrip(b"\n").split(b"\n")
    return lines[-1].decode("utf-8", "backslashreplace")


def check(condition, what):
    if not condition:
        raise AssertionError(what)


PREFIX = "mirador3d-render: "


def failed_with(result, message, code=1):
    """Exit `code`, and `message` on the last line of stderr: after the
    program's prefix for a failure, alone for a usage error (whose last line
    is the pointer to --help)."""
    rc, _, err = result
    check(rc == code, f"exit {rc}, expected {code}; stderr: {err!r}")
    message = message if code == 2 else PREFIX + message
    check(last_line(err) == message, f"last line of stderr {last_line(err)!r}, expected {message!r}")


def listing(folder):
    return sorted(os.listdir(folder))


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def closing(fd):
    """A preexec function that closes descriptor fd in the child."""
    return lambda: os.close(fd)


ROWS = []


def row(function):
    ROWS.append(function)
    return function


# --- Outputs that cannot take the bytes -----------------------------------

@row
def full_device_every_format(tmp):
    for fmt in FORMATS:
        failed_with(run(["--format", fmt, "--output", "/dev/full"]),
                    "Cannot write /dev/full: No space left on device.")
    failed_with(run([], stdout=open("/dev/full", "wb")),
                "Cannot write standard output: No space left on device.")


@row
def file_size_limit_leaves_the_old_file(tmp):
    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (100, resource.RLIM_INFINITY))
    for fmt in FORMATS:
        path = os.path.join(tmp, "old." + fmt)
        with open(path, "wb") as f:
            f.write(b"old")
        failed_with(run(["--format", fmt, "--output", path], preexec=limit),
                    f"Cannot write {path}: File too large.")
        check(contents(path) == b"old", f"{fmt}: the old file changed")
    check(listing(tmp) == ["old.lines", "old.png", "old.svg"], f"left behind: {listing(tmp)}")


@row
def drawing_fault_leaves_the_old_file(tmp):
    for fmt in FORMATS:
        path = os.path.join(tmp, "old." + fmt)
        with open(path, "wb") as f:
            f.write(b"old")
        failed_with(run(["--vpn", "0", "0", "0", "--format", fmt, "--output", path]),
                    "Invalid floating point operation.")
        check(contents(path) == b"old", f"{fmt}: the old file changed")
    check(listing(tmp) == ["old.lines", "old.png", "old.svg"], f"left behind: {listing(tmp)}")


@row
def replaced_file_keeps_its_mode_and_links_stay(tmp):
    target = os.path.join(tmp, "target.svg")
    link = os.path.join(tmp, "link.svg")
    with open(target, "wb") as f:
        f.write(b"old")
    os.chmod(target, 0o604)
    os.symlink("target.svg", link)
    rc, _, err = run(["--format", "svg", "--output", link])
    check(rc == 0, f"exit {rc}: {err!r}")
    check(os.path.islink(link), "the link was replaced")
    check(contents(target).endswith(b"</svg>\n"), "the target holds no picture")
    check(stat.S_IMODE(os.stat(target).st_mode) == 0o604, "the mode changed")
    check(listing(tmp) == ["link.svg", "target.svg"], f"left behind: {listing(tmp)}")


@row
def output_names_are_bytes(tmp):
    # Two names that differ only in bytes that are not UTF-8, in a folder
    # whose name is Latin-1: each format writes exactly the name given.
    folder = os.path.join(os.fsencode(tmp), b"caf\xe9")
    os.mkdir(folder)
    names = []
    for fmt in FORMATS:
        for byte in (b"\xff", b"\xfe"):
            name = os.path.join(folder, byte + b"." + fmt.encode())
            rc, _, err = run(["--format", fmt, "--output", name])
            check(rc == 0, f"exit {rc}: {err!r}")
            names.append(os.path.basename(name))
    check(sorted(os.listdir(folder)) == sorted(names), f"files: {os.listdir(folder)}")
    check(contents(os.path.join(folder, b"\xff.lines")) == expected("house_perspective.lines"),
          "wrong lines")
    check(contents(os.path.join(folder, b"\xfe.png")).startswith(PNG_SIGNATURE), "not a PNG")


@row
def format_follows_the_extension(tmp):
    # Without --format the output's extension, in any case, says the format;
    # --format wins over it, and any other extension is lines.
    starts = {"png": PNG_SIGNATURE, "svg": b"<?xml", "json": b"{\n\"format\": \"mirador3d-trace\"",
              "lines": expected("house_perspective.lines")}
    for name, args, fmt in (("a.png", [], "png"), ("b.PNG", [], "png"), ("c.svg", [], "svg"),
                            ("d.Json", [], "json"), ("e.txt", [], "lines"), ("f", [], "lines"),
                            ("g.png", ["--format", "lines"], "lines"),
                            ("h.svg", ["--format=png"], "png")):
        path = os.path.join(tmp, name)
        rc, _, err = run([*args, "-o", path])
        check(rc == 0, f"{name}: exit {rc}: {err!r}")
        check(contents(path).startswith(starts[fmt]), f"{name}: not {fmt}")


@row
def devices_and_fifos_are_written_in_place(tmp):
    rc, _, err = run(["--format", "png", "--output", "/dev/null"])
    check(rc == 0, f"/dev/null: exit {rc}: {err!r}")
    fifo = os.path.join(tmp, "fifo")
    os.mkfifo(fifo)
    p = subprocess.Popen([RENDER, "--output", fifo], stdin=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    with open(fifo, "rb") as f:
        got = f.read()
    p.wait(TIMEOUT)
    check(p.returncode == 0, f"fifo: exit {p.returncode}")
    check(got == expected("house_perspective.lines"), "the FIFO's reader got other lines")
    check(listing(tmp) == ["fifo"], f"created beside the FIFO: {listing(tmp)}")


@row
def fifo_without_reader_waits_like_the_shell(tmp):
    # As the shell's ">": the open waits for a reader, which then gets the
    # whole picture.
    fifo = os.path.join(tmp, "fifo")
    os.mkfifo(fifo)
    p = subprocess.Popen([RENDER, "--output", fifo], stdin=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    try:
        time.sleep(0.5)
        check(p.poll() is None, f"ended without a reader: exit {p.returncode}")
        with open(fifo, "rb") as f:
            got = f.read()
        p.wait(TIMEOUT)
    finally:
        p.kill()
        p.wait()
    check(p.returncode == 0, f"exit {p.returncode}")
    check(got == expected("house_perspective.lines"), "the FIFO's reader got other lines")


def as_other_user():
    os.setgid(65534)
    os.setuid(65534)


@row
def a_rename_that_would_make_another_file_writes_in_place(tmp):
    # A second hard link, another user's file and a folder the writer may not
    # write: the same file (inode, owner, mode) gets the whole picture.
    root = os.geteuid() == 0
    os.chmod(tmp, 0o777)
    linked = os.path.join(tmp, "linked.svg")
    with open(linked, "wb") as f:
        f.write(b"old" * 10000)
    os.link(linked, os.path.join(tmp, "other-name.svg"))
    cases = [("hard link", linked, None)]
    if root:
        os.chown(linked, 65534, 65534)
        theirs = os.path.join(tmp, "theirs.svg")
        with open(theirs, "wb") as f:
            f.write(b"old")
        os.chmod(theirs, 0o666)
        cases.append(("another user's file", theirs, as_other_user))
    fixed = os.path.join(tmp, "fixed")
    os.mkdir(fixed)
    mine = os.path.join(fixed, "mine.svg")
    with open(mine, "wb") as f:
        f.write(b"old")
    if root:
        os.chown(mine, 65534, 65534)
    os.chmod(fixed, 0o555)
    cases.append(("read-only folder", mine, as_other_user if root else None))
    try:
        for what, path, preexec in cases:
            before = os.stat(path)
            # A fault first: the file stays as it was.
            failed_with(run(["--vpn", "0", "0", "0", "--format", "svg", "--output", path],
                            preexec=preexec or (as_other_user if root else None)),
                        "Invalid floating point operation.")
            check(contents(path).startswith(b"old"), f"{what}: changed by a failed run")
            rc, _, err = run(["--format", "svg", "--output", path],
                             preexec=preexec or (as_other_user if root else None))
            check(rc == 0, f"{what}: exit {rc}: {err!r}")
            after = os.stat(path)
            check(contents(path).endswith(b"</svg>\n") and contents(path).startswith(b"<?xml"),
                  f"{what}: not the whole picture")
            check((after.st_ino, after.st_uid, after.st_gid, after.st_mode) ==
                  (before.st_ino, before.st_uid, before.st_gid, before.st_mode),
                  f"{what}: another file: {before} -> {after}")
        check(contents(os.path.join(tmp, "other-name.svg")) == contents(linked),
              "the second name kept the old picture")
        check(listing(tmp) == sorted(["linked.svg", "other-name.svg", "fixed"] +
                                     (["theirs.svg"] if root else [])), f"left: {listing(tmp)}")
        check(listing(fixed) == ["mine.svg"], f"left: {listing(fixed)}")
    finally:
        os.chmod(fixed, 0o755)


def in_place_cases(tmp, old):
    """Files a rename would make into another file, each holding `old`: a
    second hard link, and (for the superuser, written as another user)
    another user's file and a folder the writer may not write. Returns
    [(what, path, preexec)] and a function that makes the folder writable
    again."""
    root = os.geteuid() == 0
    os.chmod(tmp, 0o777)
    linked = os.path.join(tmp, "linked.json")
    with open(linked, "wb") as f:
        f.write(old)
    os.link(linked, os.path.join(tmp, "other-name.json"))
    cases = [("hard link", linked, None)]
    fixed = os.path.join(tmp, "fixed")
    os.mkdir(fixed)
    mine = os.path.join(fixed, "mine.json")
    with open(mine, "wb") as f:
        f.write(old)
    if root:
        os.chown(mine, 65534, 65534)
        theirs = os.path.join(tmp, "theirs.json")
        with open(theirs, "wb") as f:
            f.write(old)
        os.chmod(theirs, 0o666)
        cases.append(("another user's file", theirs, as_other_user))
    os.chmod(fixed, 0o555)
    cases.append(("read-only folder", mine, as_other_user if root else None))
    return cases, lambda: os.chmod(fixed, 0o755)


@row
def in_place_file_kept_when_the_new_length_does_not_fit(tmp):
    # Written in place, a file that cannot take the new length (the file-size
    # limit here, a full disk below) stays byte for byte as it was: the
    # failure comes before the first old byte is overwritten.
    old = b"{" + b"o" * 198 + b"}"
    cases, restore = in_place_cases(tmp, old)

    def limited(preexec):
        def run_limited():
            if preexec:
                preexec()
            resource.setrlimit(resource.RLIMIT_FSIZE, (100, resource.RLIM_INFINITY))
        return run_limited
    # Also on a file system without fallocate (as strace makes it), where
    # the part beyond the old end is written first.
    without_fallocate = [()]
    if shutil.which("strace"):
        without_fallocate.append(tuple(strace_prefix("inject=fallocate:error=EOPNOTSUPP")))
    try:
        for prefix in without_fallocate:
            for what, path, preexec in cases:
                failed_with(run(["--format", "json", "--output", path], preexec=limited(preexec), prefix=prefix),
                            f"Cannot write {path}: File too large.")
                check(contents(path) == old, f"{what}{' without fallocate' if prefix else ''}: the old file changed")
        # Where the new length fits, it is all written, without fallocate too.
        for prefix in without_fallocate:
            rc, _, err = run(["--format", "json", "--output", cases[0][1]], prefix=prefix)
            check(rc == 0 and contents(cases[0][1]).startswith(b"{") and contents(cases[0][1]).endswith(b"}\n"),
                  f"exit {rc}: {err!r}")
    finally:
        restore()
    check(contents(os.path.join(tmp, "other-name.json")) == contents(cases[0][1]), "the second name differs")


@row
def in_place_file_kept_on_a_full_file_system(tmp):
    # A full tmpfs of 2 MiB: a hard-linked 220-byte file meets the full disk
    # before the overwrite. Needs the superuser and a system that lets it
    # mount.
    if os.geteuid() != 0 or shutil.which("mount") is None:
        raise Skip("mounting a tmpfs needs the superuser")
    disk = os.path.join(tmp, "disk")
    os.mkdir(disk)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "none", disk],
                      capture_output=True).returncode != 0:
        raise Skip("this system does not let a tmpfs be mounted")
    try:
        old = b"{" + b"o" * 218 + b"}"
        path = os.path.join(disk, "old.json")
        with open(path, "wb") as f:
            f.write(old)
        os.link(path, os.path.join(disk, "other.json"))
        fill = os.open(os.path.join(disk, "fill"), os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(fill, b"\0" * 4096) > 0:
                pass
        except OSError:
            pass
        os.close(fill)
        failed_with(run(["--format", "json", "--output", path]),
                    f"Cannot write {path}: No space left on device.")
        check(contents(path) == old, "the old file changed")
    finally:
        subprocess.run(["umount", disk], capture_output=True)


@row
def camera_saved_only_after_the_drawing(tmp):
    # A drawing that fails, or an output that cannot be written, leaves the
    # camera file as it was.
    camera = os.path.join(tmp, "c.camera")
    old = b"# old\n"
    with open(camera, "wb") as f:
        f.write(old)
    for args, message in ((["--vpn", "0", "0", "0", "-o", os.path.join(tmp, "p.png")],
                           "Invalid floating point operation."),
                          (["-o", "/nonexistent/p.png"],
                           "Cannot write /nonexistent/p.png: No such file or directory.")):
        failed_with(run([*args, "--save-camera", camera]), message)
        check(contents(camera) == old, f"{args}: the camera file changed")
    check(listing(tmp) == ["c.camera"], f"left: {listing(tmp)}")


@row
def one_file_by_two_names_is_a_usage_error(tmp):
    # --save-camera and --output naming one file by any path: "./", a
    # symbolic link, a hard link, a name not in use yet, standard output.
    with open(os.path.join(tmp, "a.png"), "wb") as f:
        f.write(b"old")
    os.symlink("a.png", os.path.join(tmp, "link.png"))
    os.link(os.path.join(tmp, "a.png"), os.path.join(tmp, "hard.png"))
    os.symlink("new.png", os.path.join(tmp, "dangling.png"))
    usage = "Try 'mirador3d-render --help' for more information."
    for camera, output in (("./a.png", "a.png"), ("link.png", "a.png"), ("a.png", "hard.png"),
                           ("new.png", "./new.png"), ("dangling.png", "new.png"),
                           (os.path.join(tmp, "a.png"), "a.png")):
        result = run(["--save-camera", camera, "-o", output], cwd=tmp)
        failed_with(result, usage, 2)
        check(b"--save-camera and --output name the same file" in result[2], f"{camera} {output}")
    with open(os.path.join(tmp, "a.png"), "ab") as out:
        failed_with(run(["--save-camera", "-", "-o", "hard.png"], cwd=tmp, stdout=out), usage, 2)
    check(contents(os.path.join(tmp, "a.png")) == b"old", "the file changed")
    check(listing(tmp) == ["a.png", "dangling.png", "hard.png", "link.png"], f"left: {listing(tmp)}")
    # Two files, and two devices, are fine.
    rc, _, err = run(["--save-camera", "c.camera", "-o", "a.png"], cwd=tmp)
    check(rc == 0 and contents(os.path.join(tmp, "c.camera")).startswith(b"# Mirador 3D camera"), repr(err))
    rc, _, err = run(["--save-camera", "/dev/null", "-o", "/dev/null"])
    check(rc == 0, repr(err))


@row
def a_bad_camera_file_is_the_documents_fault(tmp):
    # With --format json or trace, a camera file that cannot be read still
    # gives the document, which ends with the fault: the camera file's step
    # and the line at fault (0 for the file as a whole); exit 1.
    import json
    big = os.path.join(tmp, "big.camera")
    with open(big, "wb") as f:
        f.write(b"# x\n" * 20000)
    cases = {}
    for name, text, line in (("repeated", b"vrp.x=1\nvrp.x=2\n", 2), ("nul", b"vrp.x=1\0 2\n", 1)):
        path = os.path.join(tmp, name + ".camera")
        with open(path, "wb") as f:
            f.write(text)
        cases[path] = line
    cases[big] = 0
    cases[tmp] = 0  # a folder
    cases[os.path.join(tmp, "missing.camera")] = 0
    for path, line in cases.items():
        out_path = os.path.join(tmp, "student.json")
        with open(out_path, "wb") as out:
            rc, _, err = run(["--format", "json", "--camera", path], stdout=out)
        check(rc == 1, f"{path}: exit {rc}: {err!r}")
        check(contents(out_path).endswith(b"}\n"), f"{path}: no document: {contents(out_path)!r}")
        fault = json.loads(contents(out_path))["fault"]
        check(fault is not None and (fault["step"], fault["number"], fault["kind"]) == ("camera_file", line, None),
              f"{path}: fault {fault}")
        check(PREFIX + fault["message"] + "." == last_line(err), f"{path}: {fault['message']!r} {err!r}")
        rc, out, err = run(["--format", "trace", "--camera", path])
        check(rc == 1 and f"step camera_file{' ' + str(line) if line else ''} ".encode() in out,
              f"{path}: trace: exit {rc}: {out!r}")
        os.unlink(out_path)


@row
def the_options_are_understood_before_any_file_is_read(tmp):
    rc, out, err = run(["--camera", "/nonexistent", "--help"])
    check(rc == 0 and out == expected("help.txt"), f"--help after --camera: exit {rc}: {err!r}")
    # A FIFO with no writer is never opened before the usage error.
    fifo = os.path.join(tmp, "camera.fifo")
    os.mkfifo(fifo)
    failed_with(run(["--camera", fifo, "--bogus"], timeout=3),
                "Try 'mirador3d-render --help' for more information.", 2)
    failed_with(run(["--camera", "-", "--camera", "-"], input=b"projection=parallel\n"),
                "Try 'mirador3d-render --help' for more information.", 2)


@row
def messages_are_whole(tmp):
    # A NUL byte in a camera file's value is written \x00, and the message
    # goes on after it.
    path = os.path.join(tmp, "nul.camera")
    with open(path, "wb") as f:
        f.write(b"vrp.x=1\0002\n")
    failed_with(run(["--camera", path]),
                f"{path}, line 1: '1\\x002' is not a valid floating point value.")


# --- Batches ----------------------------------------------------------------

def job_words(job):
    """The command line of a single run that does what `job` asks."""
    import json
    words = []
    if "camera" in job:
        words += ["--camera", job["camera"]]
    if "projection" in job:
        words.append("--" + job["projection"])
    for key, value in job.items():
        if key in ("camera", "projection"):
            continue
        option = "--" + key.replace("_", "-")
        if key == "size" and isinstance(value, list):
            words += [option, f"{value[0]}x{value[1]}"]
        elif value is True:
            words.append(option)
        elif isinstance(value, list):
            words += [option] + [v if isinstance(v, str) else json.dumps(v) for v in value]
        else:
            words += [option, value if isinstance(value, str) else json.dumps(value)]
    return words


@row
def batch_jobs_write_what_single_runs_write(tmp):
    # Every job's output, byte for byte the single run's; a result line per
    # job; a failing job leaves its file as it was and the others go on;
    # exit 1 when any failed.
    import json
    camera = os.path.join(tmp, "student.camera")
    with open(camera, "wb") as f:
        f.write(b"projection=parallel\nprp.x=10\n")
    jobs = [
        {"format": "png", "output": "house.png"},
        {"vrp": [16, 0, 54], "window": [-10, 10, -5, 35], "output": "narrow.svg"},
        {"scene": os.path.join(EXAMPLES, "cube.scene"), "fit": True, "format": "json", "stage": "shear",
         "output": "cube.json", "save_camera": "cube.camera"},
        {"camera": camera, "front": "-1e-3", "projection": "perspective", "format": "trace", "exact": True,
         "output": "student.trace"},
        {"stage": "world", "observer": [10, 20, 2], "size": [300, 200], "output": "world.lines"},
        {"vpn": [0, 0, 0], "format": "svg", "output": "old.svg"},
        {"front": 40, "output": "warned.lines"},
    ]
    with open(os.path.join(tmp, "old.svg"), "wb") as f:
        f.write(b"old")
    lines = [json.dumps(job) for job in jobs]
    lines[1:1] = [""]                                   # a blank line is no job
    lines.append("{not json")                           # a line that is no job
    lines.append('{"front": "5,4", "output": "x"}')     # a value that does not read
    lines.append('{"output": "-"}')                     # standard output is the results'
    batch = os.path.join(tmp, "jobs.jsonl")
    with open(batch, "w") as f:
        f.write("\n".join(lines))                       # the last line without its newline
    rc, out, err = run(["--batch", batch], cwd=tmp)
    check(rc == 1 and err == b"", f"exit {rc}: {err!r}")
    results = [json.loads(line) for line in out.decode().splitlines()]
    check([r["job"] for r in results] == [1, 3, 4, 5, 6, 7, 8, 9, 10, 11],
          f"jobs {[r['job'] for r in results]}")
    check([r["status"] for r in results] == [0, 0, 0, 0, 0, 1, 0, 2, 2, 2], f"{results}")
    check(results[5]["message"] == "Invalid floating point operation." and results[5]["hints"], f"{results[5]}")
    check(results[6]["warnings"], f"{results[6]}")
    check(results[2]["fitted"]["vmax"] == "11.0", f"{results[2]}")
    check("'5,4' is not a valid floating point value." == results[8]["message"], f"{results[8]}")
    check(contents(os.path.join(tmp, "old.svg")) == b"old", "a failed job replaced its file")
    single = os.path.join(tmp, "single")
    os.mkdir(single)
    for job in jobs[:5]:
        rc, _, err = run(job_words(job), cwd=single)
        check(rc == 0, f"{job}: exit {rc}: {err!r}")
        for key in ("output", "save_camera"):
            if key in job:
                check(contents(os.path.join(tmp, job[key])) == contents(os.path.join(single, job[key])),
                      f"{job[key]}: the batch's bytes are not the single run's")
    # Standard input, and a batch that is all well.
    rc, out, err = run(["--batch", "-"], input=b'{"output": "again.png", "format": "png"}\n', cwd=tmp)
    check(rc == 0 and json.loads(out) == {"job": 1, "status": 0, "output": "again.png"}, f"{rc} {out!r}")
    check(contents(os.path.join(tmp, "again.png")) == contents(os.path.join(tmp, "house.png")), "-: other bytes")
    # --batch goes alone.
    failed_with(run(["--batch", batch, "--parallel"]), "Try 'mirador3d-render --help' for more information.", 2)
    failed_with(run(["--batch", os.path.join(tmp, "none.jsonl")]),
                f"Cannot read {os.path.join(tmp, 'none.jsonl')}: No such file or directory.")


@row
def batch_moves_write_what_single_runs_write(tmp):
    # The keys preset, orbit and zoom draw what --preset, --orbit and --zoom
    # draw, in the order preset, orbit, zoom whatever the keys' order; a
    # preset of a model without vertices is the job's warning, a move that
    # overflows its failure, a bad value a usage error.
    import json
    cube = os.path.join(EXAMPLES, "cube.scene")
    jobs = [
        {"preset": "isometric", "orbit": [10, -5], "zoom": 2, "format": "png", "output": "house.png",
         "save_camera": "house.camera"},
        {"scene": cube, "fit": True, "orbit": ["30", 20.5], "zoom": "1.5", "format": "svg", "output": "cube.svg"},
        {"scene": cube, "preset": "two-point", "size": [300, 200], "format": "json", "output": "cube.json"},
        {"zoom": 0.5, "orbit": [-90, 0], "preset": "cabinet", "output": "order.lines"},
    ]
    lines = [json.dumps(job) for job in jobs]
    lines.append(json.dumps({"scene": os.path.join(EXPECTED, "..", "data", "no_vertices.scene"), "preset": "top",
                             "output": "empty.lines"}))
    lines.append('{"vrp": [1.5e308, 0, 1.5e308], "orbit": [45, 0], "output": "overflow.lines"}')
    lines.append('{"zoom": 0, "output": "zero.lines"}')
    lines.append('{"preset": "iso", "output": "iso.lines"}')
    batch = os.path.join(tmp, "jobs.jsonl")
    with open(batch, "w") as f:
        f.write("\n".join(lines) + "\n")
    rc, out, err = run(["--batch", batch], cwd=tmp)
    check(rc == 1 and err == b"", f"exit {rc}: {err!r}")
    results = [json.loads(line) for line in out.decode().splitlines()]
    check([r["status"] for r in results] == [0, 0, 0, 0, 0, 1, 2, 2], f"{results}")
    check(results[4].get("warnings") == ["the model has no vertices: the camera is not set to the preset top"],
          f"{results[4]}")
    check(results[5]["message"] == "Floating point overflow." and
          results[5]["hints"][0].startswith("moving the camera from VRP (1.5e+308, 0, 1.5e+308)"), f"{results[5]}")
    check(results[6]["message"] == "invalid zoom '0': give a factor above 0", f"{results[6]}")
    check(results[7]["message"].startswith("invalid preset 'iso': give front, top, side"), f"{results[7]}")
    single = os.path.join(tmp, "single")
    os.mkdir(single)
    for job in jobs:
        # The single run gives the moves in the batch's order.
        ordered = {k: v for k, v in job.items() if k not in ("preset", "orbit", "zoom")}
        ordered.update({k: job[k] for k in ("preset", "orbit", "zoom") if k in job})
        rc, _, err = run(job_words(ordered), cwd=single)
        check(rc == 0, f"{job}: exit {rc}: {err!r}")
        for key in ("output", "save_camera"):
            if key in job:
                check(contents(os.path.join(tmp, job[key])) == contents(os.path.join(single, job[key])),
                      f"{job[key]}: the batch's bytes are not the single run's")
    # Made in the keys' order, the preset would have replaced the moves.
    rc, out, _ = run(["--preset", "cabinet"])
    check(rc == 0 and out != contents(os.path.join(tmp, "order.lines")), "order.lines: in the keys' order")


# --- Faults in a trace ----------------------------------------------------------

STAGES = ("device", "world", "normalized")
TRACE_FORMATS = ("trace", "json")


def document_fault(fmt, out):
    """The fault a trace document records, as (kind, step), or None."""
    if fmt == "json":
        import json
        fault = json.loads(out)["fault"]
        return None if fault is None else (fault["kind"], fault["step"])
    # The fault's line ends the trace, before a stage's lines.
    faults = [line.decode() for line in out.split(b"\n") if line.startswith(b"fault ")]
    if not faults:
        return None
    words = faults[-1].split()
    return words[1], words[3] if words[2] == "step" else None


@row
def stage_faults_are_in_the_document_and_the_file(tmp):
    # A fault of the redraw, and one of the world stage alone: each trace
    # ends with its fault (step and all) and replaces an output file, at every
    # stage; a picture leaves the file as it was.
    cameras = (
        (["--vpn", "0", "0", "0"], {s: ("invalid_operation", "rotation_rz") for s in STAGES},
         "Invalid floating point operation.", "hint: VPN (0, 0, 0) has no length"),
        (["--prp", "70", "0", "5e-306", "--front", "-34", "--parallel"],
         {"world": ("overflow", "world_stage")}, "Floating point overflow.",
         "hint: the world stage cannot be drawn: with VRP (16, 0, 54), PRP (70, 0, 5e-306)"),
    )
    path = os.path.join(tmp, "out")
    for args, faults, message, hint in cameras:
        for stage in STAGES:
            for fmt in TRACE_FORMATS + FORMATS:
                what = f"{' '.join(args)} --stage {stage} --format {fmt}"
                fault = faults.get(stage)
                rc, out, err = run([*args, "--stage", stage, "--format", fmt] +
                                   (["--output", "-"] if fmt == "png" else []))
                check(rc == (1 if fault else 0), f"{what}: exit {rc}: {err!r}")
                if fault:
                    check(last_line(err) == PREFIX + message, f"{what}: {err!r}")
                    check((PREFIX + hint).encode() in err, f"{what}: no hint in {err!r}")
                if fmt in TRACE_FORMATS:
                    check(document_fault(fmt, out) == fault, f"{what}: the document's fault is "
                                                             f"{document_fault(fmt, out)}, not {fault}")
                with open(path, "wb") as f:
                    f.write(b"old")
                rc, _, err = run([*args, "--stage", stage, "--format", fmt, "--output", path])
                check(rc == (1 if fault else 0), f"{what} --output: exit {rc}: {err!r}")
                if fmt in TRACE_FORMATS:
                    check(contents(path) == out, f"{what}: the file is not the document")
                elif fault:
                    check(contents(path) == b"old", f"{what}: the picture replaced the file")
                check(listing(tmp) == ["out"], f"{what}: left behind {listing(tmp)}")


@row
def a_nonzero_exit_comes_with_a_fault_in_the_document(tmp):
    # Generated cameras, degenerate and tiny and huge values among them: at
    # every stage, in both trace formats, exit 1 if and only if the document
    # records a fault.
    import random
    rng = random.Random(20)
    pool = ["0", "-0", "1", "-1", "5e-306", "1e-300", "1e300", "-1e300", "1e308", "20", "-34", "28.28"]

    def value():
        return rng.choice(pool) if rng.random() < 0.5 else repr(rng.uniform(-60, 60))
    for case in range(40):
        args = []
        for option, count in (("--vrp", 3), ("--vpn", 3), ("--vup", 3), ("--prp", 3),
                              ("--window", 4), ("--front", 1), ("--back", 1)):
            if rng.random() < 0.5:
                args += [option] + [value() for _ in range(count)]
        if rng.random() < 0.5:
            args.append("--parallel")
        for stage in STAGES:
            for fmt in TRACE_FORMATS:
                rc, out, err = run([*args, "--stage", stage, "--format", fmt])
                what = f"case {case}: {' '.join(args)} --stage {stage} --format {fmt}"
                check(rc in (0, 1), f"{what}: exit {rc}: {err!r}")
                fault = document_fault(fmt, out)
                check((rc == 1) == (fault is not None), f"{what}: exit {rc} with fault {fault}")


# --- Standard output --------------------------------------------------------

@row
def dash_is_standard_output(tmp):
    rc, out, _ = run(["--output", "-"], cwd=tmp)
    check(rc == 0 and out == expected("house_perspective.lines"), f"lines: exit {rc}")
    rc, out, _ = run(["--format", "png", "--output", "-"], cwd=tmp)
    check(rc == 0 and out.startswith(PNG_SIGNATURE), f"png: exit {rc}")
    check(listing(tmp) == [], f"a file was written: {listing(tmp)}")


@row
def help_and_version_check_standard_output(tmp):
    for option in ("--help", "--version"):
        failed_with(run([option], stdout=open("/dev/full", "wb")),
                    "Cannot write standard output: No space left on device.")
        failed_with(run([option], preexec=closing(1)),
                    "Cannot write standard output: Bad file descriptor.")
    failed_with(run([], preexec=closing(1)), "Cannot write standard output: Bad file descriptor.")


@row
def help_fits_80_columns(tmp):
    rc, out, _ = run(["--help"])
    check(rc == 0, f"exit {rc}")
    wide = [line for line in out.decode("utf-8").splitlines() if len(line) > 80]
    check(not wide, f"lines wider than 80 columns: {wide}")


@row
def closed_pipe(tmp):
    # As the GNU tools: killed by SIGPIPE, quietly, unless SIGPIPE is
    # ignored; then a write error and exit 1.
    def ignoring_sigpipe():
        signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    for preexec, expect in ((None, -signal.SIGPIPE), (ignoring_sigpipe, 1)):
        read_end, write_end = os.pipe()
        os.close(read_end)
        rc, _, err = run(["--help"], stdout=write_end, preexec=preexec)
        os.close(write_end)
        check(rc == expect, f"exit {rc}, expected {expect}; stderr: {err!r}")
        if expect == 1:
            check(last_line(err) == PREFIX + "Cannot write standard output: Broken pipe.", repr(err))


# --- Inputs and names --------------------------------------------------------

@row
def same_scene_and_output_refused(tmp):
    scene = os.path.join(tmp, "house.scene")
    shutil.copy(HOUSE, scene)
    os.symlink("house.scene", os.path.join(tmp, "link.scene"))
    os.link(scene, os.path.join(tmp, "hard.scene"))
    original = contents(scene)
    for scene_arg, output_arg, shown in (("house.scene", "house.scene", "house.scene"),
                                          ("link.scene", "house.scene", "house.scene"),
                                          ("house.scene", "link.scene", "link.scene"),
                                          ("hard.scene", "house.scene", "house.scene")):
        failed_with(run(["--scene", os.path.join(tmp, scene_arg), "--format", "png",
                         "--output", os.path.join(tmp, output_arg)]),
                    f"Cannot write {os.path.join(tmp, shown)}: it is the scene file.")
    failed_with(run(["--scene", scene, "--save-camera", os.path.join(tmp, "link.scene"),
                     "--output", "/dev/null"]),
                f"Cannot write {os.path.join(tmp, 'link.scene')}: it is the scene file.")
    with open(scene, "rb") as f:
        failed_with(run(["--scene", "-", "--output", scene], stdin=f),
                    f"Cannot write {scene}: it is the scene file.")
    with open(scene, "rb") as f, open(scene, "ab") as out:
        failed_with(run(["--scene", "-"], stdin=f, stdout=out),
                    "Cannot write standard output: it is the scene file.")
    check(contents(scene) == original, "the scene file changed")
    check(listing(tmp) == ["hard.scene", "house.scene", "link.scene"], f"files: {listing(tmp)}")


@row
def empty_output_is_a_usage_error(tmp):
    failed_with(run(["--output", ""]), "Try 'mirador3d-render --help' for more information.", 2)


@row
def empty_scene_is_a_usage_error(tmp):
    failed_with(run(["--scene", ""]), "Try 'mirador3d-render --help' for more information.", 2)


@row
def control_bytes_are_escaped(tmp):
    rc, _, err = run(["--front", "\x1b[31m"])
    check(rc == 2 and b"\x1b" not in err, f"exit {rc}: {err!r}")
    check((PREFIX + "'\\x1b[31m' is not a valid floating point value.\n").encode() in err, repr(err))
    rc, _, err = run(["--bogus\x1b]0;x\x07"])
    check(rc == 2 and b"\x1b" not in err and b"\x07" not in err, f"exit {rc}: {err!r}")
    check(b"unknown argument '--bogus\\x1b]0;x\\x07'" in err, repr(err))
    name = os.path.join(tmp, "no\x1b[2J", "x.png")
    failed_with(run(["--format", "png", "--output", name]),
                f"Cannot write {tmp}/no\\x1b[2J/x.png: No such file or directory.")


@row
def fit_with_standard_error_closed_or_full(tmp):
    out = os.path.join(tmp, "fitted.lines")
    for stderr, preexec in ((open("/dev/full", "wb"), None), (subprocess.DEVNULL, closing(2))):
        rc, _, _ = run(["--scene", HOUSE, "--fit", "--output", out], stderr=stderr,
                       preexec=preexec)
        check(rc == 1, f"exit {rc}, expected 1")
    check(listing(tmp) == [], f"written although the fitted texts were lost: {listing(tmp)}")
    # Where it can be written, the message says why.
    read_end, write_end = os.pipe()
    os.close(read_end)

    def ignoring_sigpipe():
        signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    rc, _, _ = run(["--scene", HOUSE, "--fit"], stderr=write_end, preexec=ignoring_sigpipe)
    os.close(write_end)
    check(rc == 1, f"closed pipe: exit {rc}, expected 1")


@row
def scene_from_standard_input(tmp):
    with open(HOUSE, "rb") as f:
        rc, out, err = run(["--scene", "-"], stdin=f)
    check(rc == 0 and out == expected("house_perspective.lines"), f"exit {rc}: {err!r}")
    rc, out, err = run(["--scene", "-", "--fit"], input=contents(HOUSE))
    check(rc == 0 and out == expected("house_fitted.lines"), f"fit: exit {rc}: {err!r}")
    check(err == expected("house_fitted.fit"), f"fitted texts: {err!r}")


@row
def device_scenes_refused_at_once(tmp):
    for path in ("/dev/zero", "/dev/null"):
        start = time.monotonic()
        result = run(["--scene", path], timeout=5)
        took = time.monotonic() - start
        failed_with(result, "Not a regular file.")
        check(took < 1, f"{path}: refused after {took:.2f} s")


@row
def scenes_from_pipes(tmp):
    # A named pipe, /dev/stdin of a pipe and a shell's process substitution
    # are read as "-" reads standard input, with and without --fit.
    fifo = os.path.join(tmp, "scene.fifo")
    os.mkfifo(fifo)
    p = subprocess.Popen([RENDER, "--scene", fifo], stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # Opened without waiting, so that a renderer that never reads the FIFO
    # fails the row instead of holding it up.
    deadline = time.monotonic() + TIMEOUT
    writer = None
    while writer is None and p.poll() is None and time.monotonic() < deadline:
        try:
            writer = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
        except OSError:
            time.sleep(0.001)
    if writer is not None:
        os.set_blocking(writer, True)
        os.write(writer, contents(HOUSE))
        os.close(writer)
    out, err = p.communicate(timeout=TIMEOUT)
    check(p.returncode == 0 and out == expected("house_perspective.lines"),
          f"fifo: exit {p.returncode}: {err!r}")
    rc, out, err = run(["--scene", "/dev/stdin", "--fit"], input=contents(HOUSE))
    check(rc == 0 and out == expected("house_fitted.lines"), f"/dev/stdin: exit {rc}: {err!r}")
    check(err == expected("house_fitted.fit"), f"/dev/stdin: fitted texts: {err!r}")
    if shutil.which("bash") is None:
        raise Skip("bash is not installed")
    shell = subprocess.run(["bash", "-c", 'exec "$0" --scene <(cat "$1")', RENDER, HOUSE],
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
    check(shell.returncode == 0 and shell.stdout == expected("house_perspective.lines"),
          f"process substitution: exit {shell.returncode}: {shell.stderr!r}")


@row
def cameras_from_pipes(tmp):
    camera = b"prp.z=28.28\nprojection=parallel\n"
    rc, out, err = run(["--camera", "-"], input=camera)
    check(rc == 0 and out == expected("house_parallel.lines"), f"-: exit {rc}: {err!r}")
    if shutil.which("bash") is None:
        raise Skip("bash is not installed")
    shell = subprocess.run(["bash", "-c", 'exec "$0" --camera <(printf "projection=parallel\\n")',
                            RENDER], stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
    check(shell.returncode == 0 and shell.stdout == expected("house_parallel.lines"),
          f"process substitution: exit {shell.returncode}: {shell.stderr!r}")
    failed_with(run(["--camera", "-", "--scene", "-"], input=camera),
                "Try 'mirador3d-render --help' for more information.", 2)


def on_a_terminal(args, tmp):
    """Runs the renderer with standard output on a terminal (under script);
    returns (exit code, what the terminal showed)."""
    if shutil.which("script") is None:
        raise Skip("script (bsdutils) is not installed")
    log = os.path.join(tmp, "typescript")
    command = " ".join(shlex.quote(word) for word in [RENDER, *args])
    p = subprocess.run(["script", "-qec", command, log], stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
    os.unlink(log)
    return p.returncode, p.stdout


@row
def png_never_goes_to_a_terminal(tmp):
    for args in (["--format", "png"], ["--format", "png", "--output", "-"], ["-o", "-", "--format=png"]):
        rc, shown = on_a_terminal(args, tmp)
        check(rc == 2, f"{args}: exit {rc}")
        check(PNG_SIGNATURE[1:4] not in shown, f"{args}: PNG bytes on the terminal")
        check(b"mirador3d-render: standard output is a terminal" in shown, f"{args}: {shown!r}")
    # Whichever name reaches the terminal: its device, standard output's
    # names, a link named like a picture.
    os.symlink("/dev/tty", os.path.join(tmp, "screen.png"))
    for output, args in (("/dev/tty", ["--format", "png"]), ("/dev/stdout", ["--format=png"]),
                         ("/proc/self/fd/1", ["--stage", "world", "--format", "png"]),
                         (os.path.join(tmp, "screen.png"), [])):
        rc, shown = on_a_terminal([*args, "-o", output], tmp)
        check(rc == 2, f"{output}: exit {rc}")
        check(PNG_SIGNATURE[1:4] not in shown, f"{output}: PNG bytes on the terminal")
        check(f"mirador3d-render: {output} is a terminal".encode() in shown, f"{output}: {shown!r}")
    # Lines go to a terminal as ever; PNG bytes to a file or a pipe.
    rc, shown = on_a_terminal([], tmp)
    check(rc == 0 and shown.replace(b"\r\n", b"\n") == expected("house_perspective.lines"),
          f"lines on a terminal: exit {rc}")
    out = os.path.join(tmp, "redirected.png")
    with open(out, "wb") as f:
        rc, _, err = run(["--format", "png"], stdout=f)
    check(rc == 0 and contents(out).startswith(PNG_SIGNATURE), f"redirected: exit {rc}: {err!r}")
    rc, piped, err = run(["--format", "png"])
    check(rc == 0 and piped == contents(out), f"piped: exit {rc}: {err!r}")


@row
def terminating_signal_removes_the_temporary(tmp):
    # The largest PNG keeps its temporary for a few tenths of a second while
    # it is drawn and encoded; the signal must take the temporary with it.
    out = os.path.join(tmp, "old.png")
    with open(out, "wb") as f:
        f.write(b"old")
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGUSR1, signal.SIGUSR2,
                signal.SIGVTALRM, signal.SIGPROF, signal.SIGRTMIN):
        for attempt in range(5):  # a busy machine may hide the temporary
            p = subprocess.Popen([RENDER, "--size", "16384x16384", "--format", "png",
                                  "--output", out],
                                 stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + TIMEOUT
            while len(listing(tmp)) < 2 and time.monotonic() < deadline and p.poll() is None:
                time.sleep(0.001)
            seen = len(listing(tmp)) == 2
            p.send_signal(sig)
            rc = p.wait(TIMEOUT)
            if seen and rc == -sig:
                break
            with open(out, "wb") as f:
                f.write(b"old")
        check(seen and rc == -sig, f"{sig.name}: exit {rc}, temporary seen: {seen}")
        check(listing(tmp) == ["old.png"], f"{sig.name}: left behind {listing(tmp)}")
        check(contents(out) == b"old", f"{sig.name}: the old file changed")


@row
def address_space_too_small(tmp):
    # Whatever runs out, the answer is a message and exit 1, never an abort.
    if SANITIZED:
        raise Skip("AddressSanitizer needs more address space than any limit here")
    out = os.path.join(tmp, "big.png")
    for megabytes in (8, 16, 32, 64, 128, 256):
        def limit(m=megabytes):
            resource.setrlimit(resource.RLIMIT_AS, (m << 20, resource.RLIM_INFINITY))
        rc, _, err = run(["--size", "16384x16384", "--format", "png", "--output", out],
                         preexec=limit)
        check(rc in (0, 1), f"{megabytes} MB: exit {rc}: {err!r}")
        if rc == 1:
            check(last_line(err).startswith(PREFIX) and "memory" in last_line(err),
                  f"{megabytes} MB: {err!r}")
    check(listing(tmp) in ([], ["big.png"]), f"left behind: {listing(tmp)}")
    # So little that the C++ library cannot even allocate an exception (just
    # above what the dynamic loader needs to start the program at all).
    out = os.path.join(tmp, "small.lines")
    for kilobytes in range(5000, 8000, 64):
        def limit(k=kilobytes):
            resource.setrlimit(resource.RLIMIT_AS, (k << 10, resource.RLIM_INFINITY))
        rc, _, err = run(["--output", out], preexec=limit)
        # The dynamic loader gives up with 127 before the program starts:
        # mapping a library, its thread-local data, or (with the shared C++
        # library to load) its own bare "out of memory".
        loader = rc == 127 and (b"loading shared libraries" in err or b"TLS" in err
                                or err == b"out of memory\n")
        # glibc's loader may also crash setting up thread-local storage when
        # the space runs out there: a crash that --version meets as well, at
        # the same limit, happens before the program runs.
        if rc == -11 and err == b"":
            version_rc, _, version_err = run(["--version"], preexec=limit)
            loader = version_rc == -11 and version_err == b""
        check(rc == 0 or loader or (rc == 1 and last_line(err) == PREFIX + "Not enough memory."),
              f"{kilobytes} KB: exit {rc}: {err!r}")
    check(listing(tmp) in ([], ["small.lines"], ["big.png", "small.lines"]),
          f"left behind: {listing(tmp)}")


# --- Errors injected into system calls ----------------------------------------

def no_leak_check():
    """What runs a sanitized renderer under strace: LeakSanitizer cannot run
    under ptrace, and fails the exit saying so; the leak check is left to the
    rows without strace."""
    if not SANITIZED:
        return []
    options = os.environ.get("ASAN_OPTIONS", "")
    return ["env", f"ASAN_OPTIONS={options + ':' if options else ''}detect_leaks=0"]


def strace_prefix(*injections):
    if not shutil.which("strace"):
        raise Skip("strace is not installed")
    prefix = [*no_leak_check(), "strace", "-f", "-o", "/dev/null"]
    for injection in injections:
        prefix += ["-e", injection]
    return prefix


def nth_close_of(args, opened_name, tmp):
    """The number, counted from 1, of the close() that closes the descriptor
    the program writes its output through: the one opened on a name that
    contains `opened_name`, or descriptor 1 when it is None."""
    log = os.path.join(tmp, "strace.log")
    subprocess.run([*no_leak_check(), "strace", "-o", log, "-e", "trace=openat,close", RENDER, *args],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=TIMEOUT, check=True)
    fd, count, found = "1" if opened_name is None else None, 0, None
    with open(log) as f:
        for line in f:
            if line.startswith("openat(") and opened_name and opened_name in line:
                fd = line.rsplit("= ", 1)[1].split()[0]
            elif line.startswith("close("):
                count += 1
                if fd is not None and line.startswith(f"close({fd})"):
                    found = count
    os.unlink(log)
    check(found is not None, "no close of the output in the trace")
    return found


@row
def injected_write_and_sync_errors(tmp):
    out = os.path.join(tmp, "old.svg")
    with open(out, "wb") as f:
        f.write(b"old")
    for injection in ("inject=write:error=EIO:when=1", "inject=fsync:error=EIO"):
        failed_with(run(["--format", "svg", "--output", out], prefix=strace_prefix(injection)),
                    f"Cannot write {out}: Input/output error.")
        check(contents(out) == b"old", f"{injection}: the old file changed")
        check(listing(tmp) == ["old.svg"], f"{injection}: left behind {listing(tmp)}")
    failed_with(run([], prefix=strace_prefix("inject=write:error=EIO:when=1")),
                "Cannot write standard output: Input/output error.")


@row
def injected_close_errors(tmp):
    strace_prefix()
    out = os.path.join(tmp, "old.lines")
    with open(out, "wb") as f:
        f.write(b"old")
    scratch = tempfile.mkdtemp(prefix="render_failures_trace_")
    for fmt in FORMATS:
        # Counted on a run of its own, which writes its own file.
        n = nth_close_of(["--format", fmt, "--output", os.path.join(scratch, "x")], ".mirador-",
                         scratch)
        args = ["--format", fmt, "--output", out]
        failed_with(run(args, prefix=strace_prefix(f"inject=close:error=EIO:when={n}")),
                    f"Cannot write {out}: Input/output error.")
        check(contents(out) == b"old", f"{fmt}: the old file changed")
        check(listing(tmp) == ["old.lines"], f"{fmt}: left behind {listing(tmp)}")
    n = nth_close_of(["--help"], None, scratch)
    shutil.rmtree(scratch)
    failed_with(run(["--help"], prefix=strace_prefix(f"inject=close:error=EIO:when={n}")),
                "Cannot write standard output: Input/output error.")


def main():
    failures = 0
    for function in ROWS:
        tmp = tempfile.mkdtemp(prefix="render_failures_")
        try:
            function(tmp)
            print(f"ok    {function.__name__}")
        except Skip as e:
            print(f"skip  {function.__name__}: {e}")
        except (AssertionError, subprocess.TimeoutExpired) as e:
            failures += 1
            print(f"FAIL  {function.__name__}: {e}")
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
